// Program update, add-on data-set update and reference downloads.
//
// At start-up the program asks the maker's download server for a newer
// program version (and, when there is one, unpacks the installer and asks the
// user to run it), keeps the 2024 simulator's add-on airport data set
// (airports/my_simaddon2024) at the published version, and fetches the data
// base and the registration codes as zip archives. Server paths are relative
// to the download base (gf_downloadBase):
//   release/version.json, release/setup_ORVL_d_v<version>.zip,
//   zoruvozodo24/version.json, zoruvozodo24/my_simaddon2024.zip,
//   dbase.zip, AIG-regcodes.zip, and MSFS/ or MSFS2024/ for airport files.
// Each archive is downloaded into the working folder under its server name
// and removed when its flow ends.
//
// A server that does not answer, a missing file or a broken archive never
// stops the start-up: each flow logs its line and answers false. What is
// already installed (the installer, the data set, the target file) is only
// replaced by a complete new copy. File-system failures (a removal, a folder
// that cannot be made) throw std::filesystem::filesystem_error.
//
// Threads: all flows run on the start-up thread except gf_downloadRegcodesZip
// (wherever the livery database calls it) and the airport-file downloads
// below gf_downloadBaseForSim (main loop, airport scan). Each flow has its own
// transfer handle and its own local file names.
#pragma once

#include "core/version.h"

#include <filesystem>
#include <string>

// The program update, once per program start (not on a restart). Throws
// orv::UserErrorException 99 naming the installer when a newer version was
// unpacked; shows a message and returns when that failed.
void gf_checkProgramVersion();
// Downloads setup_ORVL_d_v<version>.zip and unpacks it to
// install_new_version.exe; true when unpacked.
bool gf_downloadInstaller(const Version& version);

// True when airports/my_simaddon2024 does not exist.
bool gf_addonFolderMissing();
// Brings the add-on data set to the published version (or installs it when
// its folder is missing); true when a new set was unpacked and installed.
// ZORUVOZODO24_VERSION changes only after a complete update.
bool gf_updateAddonDataSet();

// dbase.zip unpacked into targetPath (input/temp2.xml); true when written.
bool gf_downloadDataBase(const std::filesystem::path& targetPath);
// AIG-regcodes.zip unpacked into targetPath (input/temp.xml); true when written.
bool gf_downloadRegcodesZip(const std::filesystem::path& targetPath);

// The download base followed by "MSFS/" when MSFS_2020 is on or force2020 is
// set, else by "MSFS2024/": where the archived airport files lie.
std::string gf_downloadBaseForSim(bool force2020);
