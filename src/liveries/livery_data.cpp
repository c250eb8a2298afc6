#include "liveries/livery_data.h"

#include <tuple>

std::list<LiveryData> g_liveries;
std::unordered_set<std::string> g_scannedTitles;
std::mutex g_scannedTitlesMutex;

namespace orv {

LiveryData::LiveryData(std::int32_t folderIndex, const std::string& airline, const std::string& type,
                       bool cargo, const std::string& title, const std::string& atcId, bool checkTitle) {
    if (checkTitle && !lf_claimScannedTitle(title))
        return;
    this->airline = airline;
    this->type = type;
    this->title = title;
    this->atcId = atcId;
    this->folderIndex = folderIndex;
    this->cargo = cargo;
}

bool operator==(const LiveryData& a, const LiveryData& b) {
    return a.title == b.title && a.airline == b.airline && a.type == b.type && a.atcId == b.atcId &&
           a.cargo == b.cargo;
}

bool operator<(const LiveryData& a, const LiveryData& b) {
    return std::tie(a.airline, a.type, a.atcId, a.title, a.cargo) <
           std::tie(b.airline, b.type, b.atcId, b.title, b.cargo);
}

} // namespace orv

bool lf_claimScannedTitle(const std::string& title) {
    std::lock_guard lock(g_scannedTitlesMutex);
    return g_scannedTitles.insert(title).second;
}

void lf_sortAndDeduplicate(std::list<LiveryData>& store) {
    store.sort(); // std::list::sort is stable
    store.unique();
}
