#include "liveries/similar_models.h"

std::unordered_map<std::string, std::vector<std::string>> g_similarTypeLists;
std::unordered_map<std::string, std::unordered_map<std::string, std::vector<std::string>>>
    g_airlineSimilarModels;
std::vector<std::string> g_lightModels;
std::vector<std::string> g_buzjetModels;
std::vector<std::string> g_rotorcraftModels;
