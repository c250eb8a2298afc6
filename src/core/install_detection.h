// Finding the simulator's packages folder.
//
// The packages folder holds Community (the user's add-ons, both simulators)
// and Official (2020) or Official2024 (2024). The simulator comes as a
// Microsoft Store, Steam or boxed installation and lets the user move the
// packages anywhere, recording the place in UserCfg.opt. On this platform the
// Store, Steam and boxed places are looked for under the local and roaming
// application-data stand-in folders with the same relative paths.
//
// Runs on the start-up thread, before any worker reads the install-path
// settings. Only log lines are written; no setting is changed here.
#pragma once

#include <filesystem>

// The packages folder of the simulator selected by MSFS_2020: the Steam
// default place, else the InstalledPackagesPath of the first UserCfg.opt
// found (Store, Steam, second Steam place, boxed). Empty when none is valid.
// A file-system error while probing one place is logged and the next place
// is tried.
std::filesystem::path gf_detectPackagesPath();

// The stored packages folder of the selected simulator (MSFS_INSTALL_PATH or
// MSFS_2024_INSTALL_PATH) joined with relative; empty while that setting is
// empty, so that no caller mistakes a bare relative path for a sim folder.
std::filesystem::path gf_simInstallSubPath(const std::filesystem::path& relative);
