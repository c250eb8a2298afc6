#include "traffic_client/service_key.h"
#include "core/file_utils.h"
#include "core/log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <filesystem>

void gf_writeServiceKeyTemplate() {
    const std::filesystem::path path = "RealTraffic.lic";
    const nlohmann::json key = {{"License", "fill in your license here"}, {"Name", "not relevant"}};
    if (!gf_writeFile(key.dump(), path, false)) {
        gf_logError(fmt::format("could not write \"{}\"", path.string()));
        return;
    }
    gf_logLine(
        fmt::format("A RealTraffic license file \"{}\" created to fill in your license", path.string()));
}
