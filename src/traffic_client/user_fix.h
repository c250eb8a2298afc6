// The user aircraft's position as the readers see it.
//
// The Weather Reader asks for the weather at the user aircraft, and the
// parked-traffic conversion names the stand under it. Both run on other
// threads than the one that replaces the user aircraft's state once a
// second, so they read one whole copy published here, never fields of a
// state that is being replaced.
//
// Threads: written by whoever replaces the main loop's copy of the user
// aircraft state (main loop, traffic run start); read by the readers.
#pragma once

struct UserFix {
    double lat = 0.0; // degrees
    double lon = 0.0;
    double altitude = 0.0; // feet
};

// Publishes a new copy; any thread.
void gf_setReaderUserFix(const UserFix& fix);
// The last copy published (all 0 before the first); any thread.
UserFix gf_readerUserFix();
