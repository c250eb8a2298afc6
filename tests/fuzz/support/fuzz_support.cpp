/*
 * Turns a broken promise into an abort, cuts one input into files, and reads a folder tree into a
 * map that can be compared. The folder functions share one lazily made set of temporary folders,
 * so whichever is called first creates it.
 */
#include "support/fuzz_support.h"

#include "support/temp_folders.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void fail(std::string_view promise) {
    // A string_view need not end in a null character, so the length is passed as the precision.
    std::fprintf(stderr, "==fuzz== promise broken: %.*s\n", static_cast<int>(promise.size()), promise.data());
    std::fflush(stderr);
    std::abort();
}

std::vector<std::string_view> splitFiles(std::string_view input, std::size_t count) {
    std::vector<std::string_view> pieces;
    // With a count of 2, "a", "b" and "c" joined by separators give "a" and "b<separator>c". An
    // empty input still gives one empty piece, so callers may read the first piece unchecked.
    while (pieces.size() + 1 < count) {
        const std::size_t at = input.find(g_fileSeparator);
        if (at == std::string_view::npos)
            break;
        pieces.push_back(input.substr(0, at));
        input.remove_prefix(at + g_fileSeparator.size());
    }
    pieces.push_back(input);
    return pieces;
}

namespace {

// A static of a function: made at the first call, after the program's own
// globals (the log among them), so destroyed, and the folders removed, before
// them.
test::TestFolders& lf_folders() {
    static test::TestFolders folders;
    return folders;
}

} // namespace

void useProgramFolder() {
    lf_folders();
}

const std::filesystem::path& workFolder() {
    return lf_folders().work();
}

const std::filesystem::path& programRoot() {
    return lf_folders().root();
}

FolderContents folderContents(const std::filesystem::path& root,
                              const std::function<bool(const std::string&)>& skip) {
    namespace fs = std::filesystem;
    FolderContents contents;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string relative = it->path().lexically_relative(root).generic_string();
        const bool folder = it->is_directory() && !it->is_symlink();
        if (folder)
            relative += '/';
        // The slash is already appended, so skip can tell a folder from a file.
        if (skip(relative)) {
            if (folder)
                it.disable_recursion_pending();
            continue;
        }
        contents[relative] = folder ? std::string() : test::readFile(it->path());
    }
    return contents;
}

} // namespace fuzz
