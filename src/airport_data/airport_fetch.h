// Fetching archived airport stand files from the maker's download server.
//
// Archive names lie below the server's per-simulator folder: stock and
// simaddon files always come from the 2020 folder, the files of add-on
// publishers from the folder of the simulator in use. Probes and look-ups
// download into temporary files with names no user file can have and remove
// them again; a removal that fails is logged, never fatal.
//
// Threads: every call makes its own transfer handle and temporary file.
#pragma once

#include "core/downloader.h"

#include <filesystem>
#include <string>

namespace pugi {
class xml_document;
}

// The text returned for any failed fetch.
extern const std::string g_onlineDownloadError; // "error downloading from on line"

// The full address of an archive name.
std::string lf_archiveUrl(const std::string& archiveName);

// Downloads the archive name into targetPath; "" on success, else
// g_onlineDownloadError after a log line naming the address.
std::string lf_readFileFromOnline(const std::string& archiveName, const std::filesystem::path& targetPath);

// Downloads the archive name into a temporary file, loads it into document
// when one is given, and removes the file. True when the transfer (and the
// load) succeeded; failure, when given, tells why the transfer failed.
bool lf_downloadToTemporary(const std::string& archiveName, pugi::xml_document* document,
                            DownloadFailure* failure = nullptr);

// Distance in nautical miles from the position (degrees) to the nearest
// stand of the airport's file, whose id then goes into standName (the earlier
// of equally near stands); 100.0, with standName untouched, when the airport
// has no file, it cannot be fetched or read, or no stand is nearer.
double gf_readDestApfForClosestStand(const std::string& icao, double latitude, double longitude,
                                     std::string& standName);

// Whether the server's stock file of the airport carries learned weeks: a
// quality factor of 0 or more and WEEK at 6 or more. failure, when given,
// tells whether a failed question reached the server at all.
bool gf_fitForOfflineLearning(const std::string& icao, DownloadFailure* failure = nullptr);
