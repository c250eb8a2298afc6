// Seeds of the zip archives the program unpacks: the data base and the
// registration codes as the reference-data maker packs them, a real add-on
// package's files as an add-on data set, and archives made to test the
// unpacking: names that reach out of the folder, folders only, repeated
// names, damaged and cut-off archives.
#include "reference_data.h"
#include "seeds/seeds.h"
#include "support/temp_folders.h"
#include "support/zip_maker.h"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace seeds {

namespace {

// Ways into the zip target.
enum Flow : char { DATA_BASE = 0, REGCODES = 1, ADDON = 2, INSTALLER = 3 };

// A one-entry archive as the reference-data maker writes it.
std::string lf_makerZip(const std::string& entry, const std::string& content) {
    const fs::path path = fs::current_path() / "seed.zip";
    refdata::writeZip(path, entry, content);
    const std::string bytes = test::readFile(path);
    fs::remove(path);
    return bytes;
}

} // namespace

void zipArchives(SeedFolder& seeds) {
    const refdata::ReferenceData data = refdata::readSources(fs::path(ORVL_SOURCE_DIR) / "data");
    seeds.add(DATA_BASE, "dbase.zip", lf_makerZip("temp2.xml", refdata::dataBaseXml(data)));
    seeds.add(REGCODES, "AIG-regcodes.zip", lf_makerZip("AIG-regcodes.xml", refdata::aigRegcodesXml(data)));

    test::ZipContent package;
    for (const char* file : {"bgl/egtk/manifest.json", "bgl/egtk/layout.json"})
        if (const auto text = realFile(file))
            package.emplace_back(std::string("benjwri-egtk/") + fs::path(file).filename().string(), *text);
    if (!package.empty())
        seeds.add(ADDON, "package.zip", test::zipBytes(package));

    const std::string airport = "<parkpositions>\n<parkpos id=\"A1\"/>\n</parkpositions>\n";
    seeds.add(ADDON, "sets.zip",
              test::zipBytes({{"sets/", ""},
                              {"sets/EHAM.xml", airport},
                              {"sets/deep/LFPG.xml", airport},
                              {"KJFK.xml", airport}}));
    seeds.add(ADDON, "outside.zip",
              test::zipBytes({{"../../EVIL.xml", "x"},
                              {"/tmp/ABS.xml", "x"},
                              {"..\\..\\WIN.xml", "x"},
                              {"a/../../UP.xml", "x"},
                              {"C:\\DRIVE.xml", "x"},
                              {".xml", "x"},
                              {"..", "x"}}));
    seeds.add(ADDON, "folders_only.zip", test::zipBytes({{"a/", ""}, {"a/b/", ""}}));
    seeds.add(ADDON, "repeated.zip", test::zipBytes({{"EHAM.xml", "one"}, {"x/EHAM.xml", "two"}}));
    seeds.add(ADDON, "damaged.zip",
              test::corruptZipBytes({{"EHAM.xml", std::string(4096, 'e')}, {"EGLL.xml", airport}}));
    const std::string installer =
        test::zipBytes({{"setup.exe", std::string(3000, 'M')}, {"readme.txt", "x"}});
    seeds.add(INSTALLER, "setup.zip", installer);
    seeds.add(INSTALLER, "cut.zip", installer.substr(0, installer.size() / 2));
    seeds.add(INSTALLER, "damaged.zip", test::corruptZipBytes({{"setup.exe", std::string(4096, 'M')}}));
    seeds.add(DATA_BASE, "two_entries.zip",
              test::zipBytes({{"temp2.xml", "<a/>"}, {"../temp2.xml", "<b/>"}}));
    seeds.add(REGCODES, "empty.zip", test::zipBytes({}));
    seeds.add(REGCODES, "not_a_zip.zip", "PK\x03\x04 not really");
}

} // namespace seeds
