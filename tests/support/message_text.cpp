/*
 * Copies the message line's texts while holding its mutex, so the caller compares a string of its
 * own.
 */
#include "support/message_text.h"

#include "core/message_line.h"

#include <mutex>

namespace test {

std::string informationText() {
    std::lock_guard lock(g_messageLine.mutex);
    return g_messageLine.information;
}

std::string errorText() {
    std::lock_guard lock(g_messageLine.mutex);
    return g_messageLine.error;
}

} // namespace test
