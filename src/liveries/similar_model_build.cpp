// Building the similar-model tables from the data base's similar-type groups
// and the installed liveries: for every type the other members of its groups
// that have liveries, and for every airline, per type it has no livery of,
// the similar types it does have liveries of.
#include "core/data_base.h"
#include "core/log.h"
#include "core/text_utils.h"
#include "liveries/livery_index.h"
#include "liveries/similar_models.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// "m,a,b": m followed by the other members of its group that have liveries,
// those before m first, each in group order.
std::vector<std::string> lf_similarityTexts() {
    std::vector<std::string> texts;
    for (const auto& group : g_similarTypeGroups) {
        for (std::size_t i = 0; i < group.size(); ++i) {
            std::string text = group[i];
            for (std::size_t k = 0; k < group.size(); ++k)
                if (k != i && lf_hasModel(group[k]))
                    text += "," + group[k];
            if (text.find(',') != std::string::npos)
                texts.push_back(std::move(text));
        }
    }
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
}

void lf_buildAirlineSimilarModels() {
    for (const auto& airline : lf_indexedAirlines()) {
        std::unordered_map<std::string, std::vector<std::string>> byType;
        for (const auto& [type, similar] : g_similarTypeLists) {
            if (lf_airlineHasModel(airline, type))
                continue;
            std::vector<std::string> owned;
            owned.reserve(64);
            for (const auto& model : similar)
                if (lf_airlineHasModel(airline, model))
                    owned.push_back(model);
            if (owned.empty())
                continue;
            owned.shrink_to_fit();
            byType.emplace(type, std::move(owned));
        }
        if (!byType.empty())
            g_airlineSimilarModels.emplace(airline, std::move(byType));
    }
}

} // namespace

void lf_buildSimilarModels() {
    // When a type belongs to several groups, the list whose text sorts
    // first is the one kept (keys already present are not replaced).
    for (const auto& text : lf_similarityTexts()) {
        std::vector<std::string> pieces = gf_splitComma(text);
        std::string key = std::move(pieces.front());
        pieces.erase(pieces.begin());
        g_similarTypeLists.emplace(std::move(key), std::move(pieces));
    }
    lf_buildAirlineSimilarModels();
    gf_logLine(fmt::format("{} similar model definitions", g_similarTypeLists.size()));
}
