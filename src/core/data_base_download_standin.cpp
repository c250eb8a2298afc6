// STAND-IN until the downloads unit lands: the real gf_downloadDataBase
// fetches dbase.zip from the download server and unpacks it. This one accepts
// a data base that is already in place (the demo set-up puts one there) and
// fails like a failed download otherwise. Remove this file when the downloads
// unit defines gf_downloadDataBase.
#include "core/log.h"

#include <filesystem>

bool gf_downloadDataBase(const std::filesystem::path& targetPath) {
    std::error_code error;
    if (std::filesystem::is_regular_file(targetPath, error))
        return true;
    gf_logError("downloading dbase failed?");
    return false;
}
