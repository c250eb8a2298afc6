/*
 * Defines the tables that the livery index build fills, and maps category 0, 1 or 5 to the address
 * of its list, so callers see later changes without fetching again.
 */
#include "liveries/similar_models.h"

std::unordered_map<std::string, std::vector<std::string>> g_similarTypeLists;
std::unordered_map<std::string, std::unordered_map<std::string, std::vector<std::string>>>
    g_airlineSimilarModels;
std::vector<std::string> g_lightModels;
std::vector<std::string> g_buzjetModels;
std::vector<std::string> g_rotorcraftModels;

std::vector<std::string>* gf_categoryModels(int category) {
    switch (category) {
    case 0:
        return &g_lightModels;
    case 1:
        return &g_buzjetModels;
    case 5:
        return &g_rotorcraftModels;
    default:
        return nullptr;
    }
}
