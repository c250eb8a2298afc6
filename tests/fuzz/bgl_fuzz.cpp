// Fuzzes the BGL scenery reader: any bytes give airports or a BglRangeError,
// never another exception, a crash, a read outside the buffer or a hang; and
// every airport handed on keeps the reader's promises.
#include "airport_data/bgl_reader.h"
#include "airport_data/bgl_records.h"

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <unordered_set>

namespace {

class CheckingSink : public BglAirportSink {
public:
    void airportBegins(BglAirport& airport) override {
        if (airport.icao.size() != 4 || !airport.stands.empty())
            __builtin_trap();
        airport.name = "Fuzz";
    }
    void airportRead(BglAirport& airport) override {
        std::unordered_set<std::string> names;
        int helipads = 0;
        for (const BglStand& stand : airport.stands) {
            if (!names.insert(stand.name).second || stand.duplicateName ||
                !gf_isUsableStandRadius(stand.radius) ||
                gf_isIncorrectPosition(stand.latitude, stand.longitude) || !std::isfinite(stand.heading))
                __builtin_trap();
            helipads += stand.heli ? 1 : 0;
        }
        if (helipads != airport.helipadCount || airport.altitude < -1500 || airport.altitude > 15000)
            __builtin_trap();
    }
    void scanLog(std::string) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckingSink sink;
    try {
        gf_readBglAirports({data, size}, "fuzz.bgl", sink);
    } catch (const BglRangeError&) {
    }
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    (void)lf_hasAirportSection(in, size);
    return 0;
}
