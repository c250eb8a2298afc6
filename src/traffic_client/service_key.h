// The user's service key: RealTraffic.lic, a JSON object whose member
// "License" holds the key ("Name" is not read).
//
// Two places may hold the file: the InsideSystems folder under the roaming
// application-data folder (the service's own app puts it there) and the
// working folder. A file that holds no usable key (missing member, empty,
// the template, unreadable) never hides a usable key in the other place; two
// different usable keys are refused, since one of them is outdated.
//
// The key itself is a secret: it is never written to Log.txt, shown on the
// message line or put into an error text. Errors name the file only.
//
// Threads: the start-up thread, before any reader exists.
#pragma once

#include <filesystem>
#include <string>

// The chosen key. Unit service_key; written by gf_findServiceKey and read by
// the login, both on the start-up thread.
extern std::string g_serviceKey;

// The text of the template file's License member.
extern const std::string g_serviceKeyTemplateText; // "fill in your license here"

// The two places, in order of preference: A in the roaming folder, B in the
// working folder.
std::filesystem::path gf_appServiceKeyPath();
std::filesystem::path gf_localServiceKeyPath();

// The key of one file: empty when it cannot be opened, "?" when License is
// missing, null or empty, else the member's text. Throws
// orv::UserErrorException 901 naming the file when it is no JSON or License
// is no text.
std::string lf_readServiceKey(const std::filesystem::path& path);

// Fills g_serviceKey from the usable key of A or B. Throws
// orv::UserErrorException 899 (no usable key), 900 (two different keys) or
// 901 (the only file holding something cannot be read); a file-system error
// while testing for a file is passed on.
void gf_findServiceKey();

// Writes the template to B (replacing any file there) and logs that it did.
void gf_writeServiceKeyTemplate();
