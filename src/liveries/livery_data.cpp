#include "liveries/livery_data.h"

#include <algorithm>
#include <tuple>
#include <vector>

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
    // A store read back from LiveriesScanned.xml, or sorted by the scan
    // before, is in order already; otherwise the records are sorted through
    // a vector of positions (the list's own sort chases pointers) and
    // relinked in that order.
    if (!std::is_sorted(store.begin(), store.end())) {
        std::vector<std::list<LiveryData>::iterator> order;
        order.reserve(store.size());
        for (auto it = store.begin(); it != store.end(); ++it)
            order.push_back(it);
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return *a < *b; });
        for (const auto& it : order)
            store.splice(store.end(), store, it);
    }
    store.unique();
}
