// refdata_maker: writes the program's reference files from the sources under
// data/.
//
//   refdata_maker --data DATA_FOLDER --out OUT_FOLDER [--synthetic N] [--seed S]
//
// OUT_FOLDER receives dbase.zip and AIG-regcodes.zip (as the download server
// serves them) and input/ with airports_msfs.xml, airports_msfs_names.xml and
// fixes.xml (as the program's folder holds them). --synthetic adds N
// generated registrations to the data base.
#include "reference_data.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

int lf_usage() {
    std::cerr << "usage: refdata_maker --data DATA_FOLDER --out OUT_FOLDER [--synthetic N] [--seed S]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string dataFolder, outFolder;
    std::size_t synthetic = 0;
    std::uint32_t seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return lf_usage();
        const std::string value = argv[++i];
        try {
            if (option == "--data")
                dataFolder = value;
            else if (option == "--out")
                outFolder = value;
            else if (option == "--synthetic")
                synthetic = std::stoul(value);
            else if (option == "--seed")
                seed = static_cast<std::uint32_t>(std::stoul(value));
            else
                return lf_usage();
        } catch (const std::exception&) {
            return lf_usage();
        }
    }
    if (dataFolder.empty() || outFolder.empty())
        return lf_usage();
    try {
        refdata::ReferenceData data = refdata::readSources(dataFolder);
        if (synthetic > 0)
            refdata::addSyntheticRegistrations(data, synthetic, seed);
        refdata::writeAll(data, outFolder);
        std::cout << data.types.size() << " types, " << data.airlines.size() << " airlines, "
                  << data.registrations.size() << " registrations, " << data.airports.size() << " airports written to "
                  << outFolder << "\n";
    } catch (const std::exception& e) {
        std::cerr << "refdata_maker: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
