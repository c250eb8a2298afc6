// Registration lookups in the data base's registration records. A
// registration is tried in up to three written forms (DAIPX, DA-IPX, D-AIPX),
// since the traffic service reports many without their hyphen. The records
// are complete before any thread asks, so any thread may call these.
#pragma once

#include "core/data_base.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The keys to try, in order: the registration; then, for one of at least five
// characters that does not start with N and has no hyphen, the first two
// characters + "-" + the rest and the first character + "-" + the rest.
std::vector<std::string> gf_regcodeCandidates(std::string_view registration);
// Copies the record of key into out (replacing its content) and answers true;
// false, leaving out as it was, when key is not held.
bool gf_findRegcodeRecord(std::optional<RegcodeRecord>& out, const std::string& key);
// The airl, type or opr field of the first candidate's record; empty when the
// registration is empty or unknown.
std::string gf_airlineOfRegistration(std::string_view registration);
std::string gf_typeOfRegistration(std::string_view registration);
std::string gf_operatorOfRegistration(std::string_view registration);
