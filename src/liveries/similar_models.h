// Similar-model tables of the livery database: which installed types may
// stand in for a type, overall and per airline, and the installed models of
// the light, business-jet and rotorcraft categories. The livery index builds
// them on the start-up thread from the data base's similar-type groups and
// the installed liveries; afterwards only the similar-type queries
// (similar_types.h) touch them, on the main-loop thread, and only to reorder
// a stored list.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

// Type -> the other members of its groups that have liveries installed.
// Unit similar_models; written by the livery index build (start-up thread),
// reordered by gf_similarTypes (main-loop thread); no lock.
extern std::unordered_map<std::string, std::vector<std::string>> g_similarTypeLists;
// Airline -> (type the airline has no livery of -> similar types it has).
// Same unit, threads and lock as g_similarTypeLists.
extern std::unordered_map<std::string, std::unordered_map<std::string, std::vector<std::string>>>
    g_airlineSimilarModels;
// Installed types of category 0, 1 and 5, sorted, without repeats. Written by
// the livery index build (start-up thread), read by gf_similarTypes.
extern std::vector<std::string> g_lightModels;
extern std::vector<std::string> g_buzjetModels;
extern std::vector<std::string> g_rotorcraftModels;
// The installed-model list of category 0, 1 or 5; null for the others.
std::vector<std::string>* gf_categoryModels(int category);
