// Log-in and log-out at the traffic service.
//
// The login runs on the weather client with the user's key and copies the
// login id to the traffic client. Only an answer with status 200 (or the
// tolerated 406) and a GUID is a login; a refused key or a service failure
// ends in a user error (after the service's text was shown) or a system
// error, thrown to the traffic run start. Every other failure leaves both
// login ids empty, so the readers refuse to run and report it.
//
// Threads: the login on the start-up thread, the logout on the exit thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

// How long the login waits after showing why the service refused the key,
// before it throws (ms; tests shorten it).
extern std::atomic<std::int32_t> g_loginRefusalWaitMs;

// Logs in and copies the login id. Throws orv::UserErrorException 402, 404
// or 405 and orv::SysErrorException 500; returns on every other outcome.
void gf_authenticateRt();
// The login request itself: true on success; on failure status holds the
// service's status (0 without one).
bool lf_postAuth(std::int32_t& status);
// Logs out with the traffic client's login id; clears it and g_rtConnected
// on status 200. Never throws.
void gf_deauthenticateRt() noexcept;
