// The seed corpora of the fuzz targets: small real inputs (derived from the
// third-party files of the shared real-data folder where one fits, read by
// path when the corpus is written) and hand-made ones for the edges each
// reader must survive.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace seeds {

// Writes the seed files of one target into a folder.
class SeedFolder {
public:
    explicit SeedFolder(std::filesystem::path folder);
    // One seed file; its name is made unique with a number.
    void add(std::string_view name, std::string_view bytes);
    // One seed of a target whose first byte chooses the way in.
    void add(char way, std::string_view name, std::string_view bytes);
    std::size_t count() const { return m_count; }

private:
    std::filesystem::path m_folder;
    std::size_t m_count = 0;
};

// A file of the real-data folder, or nothing (said on standard output) when
// the folder or the file is not there.
std::optional<std::string> realFile(std::string_view relative);
// A file of the project's own tests or data.
std::string projectFile(std::string_view relative);
// Files joined with the targets' file separator.
std::string joinFiles(std::string_view first, std::string_view second);

void serviceAnswers(SeedFolder& seeds);
void scenarios(SeedFolder& seeds);
void standFiles(SeedFolder& seeds);
void parameters(SeedFolder& seeds);
void serviceKey(SeedFolder& seeds);
void userLists(SeedFolder& seeds);
void zipArchives(SeedFolder& seeds);
void manifest(SeedFolder& seeds);

} // namespace seeds
