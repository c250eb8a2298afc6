// The settings lists of the start-up and the migration of an older version.
//
// At the start of every traffic run the shell hands the settings file
// loader the program's settings in six lists, one per kind of setting and
// way of showing it (plain and shown booleans, integers and texts); which
// list a setting stands in decides how it is read, added when missing and
// shown. Settings in no list (parking_percentage, MAX_FIT_FL, ...) are not
// read at start-up. Then it migrates the settings and files of an older
// program version (once per update, since the file then records the running
// version) and derives the working lateral range.
//
// Threads: the start-up thread.
#pragma once

// Loads parameters.xml with the six lists, runs lf_migrateVersion and
// derives the working ranges from LATERAL_RANGE. Failures are exceptions.
void lf_loadSettingsLists();
// Compares PROGRAM_VERSION with the running version: records the running
// one, makes sure the working folder holds a service-key file, and on an
// update removes what older versions left behind.
void lf_migrateVersion();
