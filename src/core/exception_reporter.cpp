#include "core/exception_reporter.h"
#include "core/exceptions.h"
#include "core/exit_request.h"
#include "core/log.h"
#include "core/message_line.h"

#include <fmt/format.h>

#include <exception>
#include <new>
#include <stdexcept>

namespace {

// Shows "name: text" as an error and ends the program. An exit already in
// progress ignores the request, so a failure inside FinalExit does not
// start a second one.
void lf_systemFailure(std::string_view name, const std::exception& e) {
    gf_showError(fmt::format("{}: {}", name, e.what()));
    gf_requestExit(ExitReason::systemError, 0);
}

void lf_report(std::string_view name) {
    try {
        throw;
    } catch (const orv::UserErrorException& e) {
        gf_showError(e.what());
    } catch (const fmt::format_error& e) {
        gf_showError(std::string("std::format error: ") + e.what());
    } catch (const std::bad_alloc& e) {
        lf_systemFailure(name, e);
    } catch (const std::out_of_range& e) {
        lf_systemFailure(name, e);
    } catch (const std::runtime_error& e) {
        lf_systemFailure(name, e);
    } catch (const std::exception& e) {
        lf_systemFailure(name, e);
    } catch (...) {
        gf_showError("Unknown exception");
    }
}

} // namespace

void gf_reportException(std::string_view name) noexcept {
    if (!std::current_exception())
        return;
    try {
        lf_report(name);
    } catch (...) {
        // Showing the error failed itself (no memory for the text): the log
        // line is the last resort, and it must not throw either.
        try {
            gf_logError(fmt::format("{}: the error could not be shown", name));
        } catch (...) {
        }
    }
}
