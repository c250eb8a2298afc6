// Writes the seed corpus of one fuzz target into a folder:
//   fuzz_seed_corpus TARGET FOLDER
// TARGET is a fuzz target's name without "fuzz_" (service_answers, ...).
#include "seeds/seeds.h"
#include "support/fuzz_support.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace seeds {

// Creates missing parent folders too. Files already in the folder are not removed.
SeedFolder::SeedFolder(std::filesystem::path folder) : m_folder(std::move(folder)) {
    std::filesystem::create_directories(m_folder);
}

void SeedFolder::add(std::string_view name, std::string_view bytes) {
    // The number rises before use, so the first seed is named like 1-stock.xml. Binary mode keeps
    // line ends and zero bytes as given.
    std::ofstream out(m_folder / (std::to_string(++m_count) + "-" + std::string(name)), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The way is stored as one raw byte, not as a digit: way 0 writes a zero byte, which survives
// because the length travels with the string.
void SeedFolder::add(char way, std::string_view name, std::string_view bytes) {
    add(name, std::string(1, way) + std::string(bytes));
}

namespace {

// Gives nothing when the file cannot be opened, which is different from an empty text.
std::optional<std::string> lf_read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::optional<std::string> realFile(std::string_view relative) {
    auto text = lf_read(std::filesystem::path(ORVL_REALDATA_DIR) / relative);
    if (!text)
        std::cout << "no real-data file " << relative << ", its seeds are left out\n";
    return text;
}

// Unlike realFile, this throws on a missing file, because the project's own files belong to every
// checkout.
std::string projectFile(std::string_view relative) {
    auto text = lf_read(std::filesystem::path(ORVL_SOURCE_DIR) / relative);
    if (!text)
        throw std::runtime_error("missing project file " + std::string(relative));
    return *text;
}

std::string joinFiles(std::string_view first, std::string_view second) {
    return std::string(first) + std::string(fuzz::g_fileSeparator) + std::string(second);
}

} // namespace seeds

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: fuzz_seed_corpus TARGET FOLDER\n";
        return 2;
    }
    const std::string target = argv[1];
    // Made absolute before useProgramFolder, so that a relative FOLDER is resolved from the
    // directory the caller started in.
    seeds::SeedFolder folder(std::filesystem::absolute(argv[2]));
    // Seeds the program writes itself are written in a program folder of
    // their own.
    fuzz::useProgramFolder();
    const struct {
        const char* name;
        void (*write)(seeds::SeedFolder&);
    } targets[] = {{"service_answers", seeds::serviceAnswers},
                   {"scenarios", seeds::scenarios},
                   {"stand_files", seeds::standFiles},
                   {"parameters", seeds::parameters},
                   {"service_key", seeds::serviceKey},
                   {"user_lists", seeds::userLists},
                   {"zip", seeds::zipArchives},
                   {"manifest", seeds::manifest}};
    // Only the first matching row runs; a name without a row falls through to the error and exit
    // code 2.
    for (const auto& t : targets) {
        if (target != t.name)
            continue;
        t.write(folder);
        std::cout << folder.count() << " seed files for fuzz_" << target << " in " << argv[2] << "\n";
        return 0;
    }
    std::cerr << "no seeds for " << target << "\n";
    return 2;
}
