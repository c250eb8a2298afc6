/*
 * Holds one position behind a mutex and copies it whole, in and out.
 */
#include "traffic_client/user_fix.h"

#include <mutex>

namespace {

std::mutex g_userFixMutex;
UserFix g_userFix;

} // namespace

void gf_setReaderUserFix(const UserFix& fix) {
    std::lock_guard lock(g_userFixMutex);
    g_userFix = fix;
}

UserFix gf_readerUserFix() {
    std::lock_guard lock(g_userFixMutex);
    return g_userFix;
}
