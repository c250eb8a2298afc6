// One task of the add-on airport scan: one BGL file read, its airports
// linked or generated.
#include "airport_data/airport_scan.h"
#include "airport_data/bgl_reader.h"
#include "airport_data/scan_results.h"
#include "core/airports.h"
#include "core/log.h"
#include "core/tasks.h"

#include <fmt/format.h>

#include <fstream>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Takes the reader's airports of one file: links each airport when it
// begins, and after its stands were read decides whether the scenery's
// stands become a generated file. Belongs to one task.
class ScanSink final : public BglAirportSink {
public:
    explicit ScanSink(std::string path) : m_path(std::move(path)) {}

    void airportBegins(BglAirport& airport) override {
        // The airport's lines stay together in the scan log.
        m_block.emplace();
        m_record = AirportRecord{};
        m_record.ICAO = airport.icao;
        m_link = lf_linkAirport(m_record, m_path);
        // Filled before the scan's tasks start and emptied after they end.
        const auto name = g_airportNames.find(airport.icao);
        airport.name = name != g_airportNames.end() ? name->second : std::string();
        m_record.airport_name = airport.name;
    }

    void airportRead(BglAirport& airport) override {
        m_record.altitude = airport.altitude;
        m_record.stands.clear();
        m_record.stands.reserve(airport.stands.size());
        for (const BglStand& s : airport.stands)
            m_record.stands.emplace_back(s.name, StandOptions{},
                                         StandPosition{s.latitude, s.longitude, s.heading}, s.radius, s.cargo,
                                         s.ramp, s.heli);
        const auto stands = static_cast<std::int64_t>(m_record.stands.size());
        const std::int64_t archived = m_link.archivedStands;
        if (stands > archived)
            lf_scanLog(fmt::format("{}{} has {} parkpos while archived one has {}", g_errorPrefix,
                                   m_record.ICAO, stands, archived));
        // A linked archive file serves unless the scenery has more stands;
        // the simulator's own airports always keep their archive file.
        if (!m_link.linked || (stands > archived && m_record.publisher != "simaddon"))
            lf_generateAirportFile(m_record);
        m_block.reset();
    }

    void scanLog(std::string line) override { lf_scanLog(std::move(line)); }

private:
    std::string m_path;
    AirportRecord m_record;
    LinkResult m_link;
    std::optional<ScanLogBlock> m_block;
};

// Reads the file into the worker's buffer, which keeps its pages from file to
// file, and hands its airports to the sink. Most BGL files of a package hold
// no airport: of those only the header and the section directory are read.
// A file that cannot be opened is passed over, as the quick test passes it.
void lf_readScenery(const fs::path& path, const std::string& text) {
    thread_local std::vector<std::uint8_t> t_bytes;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in.is_open())
        return;
    const std::streamoff size = in.tellg();
    if (size < 0)
        throw std::runtime_error(fmt::format("BGL file {}: size cannot be read", text));
    in.seekg(0);
    if (!lf_hasAirportSection(in, static_cast<std::uint64_t>(size)))
        return;
    if (t_bytes.size() < static_cast<std::size_t>(size))
        t_bytes.resize(static_cast<std::size_t>(size));
    in.clear();
    in.seekg(0);
    in.read(reinterpret_cast<char*>(t_bytes.data()), size);
    if (in.gcount() != size)
        throw std::runtime_error(
            fmt::format("BGL file {}: read failed after {} of {} bytes", text, in.gcount(), size));
    ScanSink sink(text);
    gf_readBglAirports(std::span<const std::uint8_t>(t_bytes.data(), static_cast<std::size_t>(size)), text,
                       sink);
}

// The error's text names the file when it came from the reader; other
// errors (a folder that could not be made) get the file added.
std::string lf_taskErrorText(const std::exception& e, const std::string& path) {
    const std::string text = e.what();
    if (text.find(path) != std::string::npos)
        return text;
    return fmt::format("{}, in {}", text, path);
}

} // namespace

void lf_toParkingPositions(const fs::path& path) {
    const std::string text = path.string();
    try {
        lf_readScenery(path, text);
    } catch (const std::exception& e) {
        gf_taskFinished();
        gf_logError(fmt::format("Exception in lf_toParkingPositions: {}", lf_taskErrorText(e, text)));
        throw;
    } catch (...) {
        gf_taskFinished();
        throw;
    }
    gf_taskFinished();
}
