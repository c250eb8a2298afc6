// The similar-type choices of the livery matcher. The lists live in the
// similar-model tables (similar_models.h); these queries shuffle a stored
// list in place and return it, or pick one installed model of the type's
// category. They reorder shared lists, so only the main-loop thread calls
// them, and a caller uses a returned list before its next call of either.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Types similar to the given one in random order; for a type without an entry
// of category 0, 1 or 5 a one-entry list with a random installed model of
// that category; otherwise (or with no model installed) an empty list. The
// reference stays valid until the next call of either query.
const std::vector<std::string>& gf_similarTypes(const std::string& type);
// For (airline, model): the similar models the airline has installed, in
// random order, or an empty list.
const std::vector<std::string>&
gf_similarModelsOfAirline(const std::pair<std::string, std::string>& airlineAndModel);
inline const std::vector<std::string>& gf_similarModelsOfAirline(const std::string& airline,
                                                                 const std::string& model) {
    return gf_similarModelsOfAirline(std::pair<std::string, std::string>(airline, model));
}
