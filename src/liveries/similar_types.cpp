/*
 * Answers both queries with a reference to a vector that outlives the call: a table entry shuffled
 * in place, the single picked model, or the shared empty list. The category pick is tried only
 * when the type has no table entry.
 */
#include "liveries/similar_types.h"

#include "core/data_base.h"
#include "core/numeric.h"
#include "liveries/similar_models.h"

#include <algorithm>

namespace {

// The shared result lists: one always empty, one holding the last random
// pick. Unit similar_types; main-loop thread only.
const std::vector<std::string> g_noSimilarTypes;
std::vector<std::string> g_pickedModel;

const std::vector<std::string>& lf_shuffled(std::vector<std::string>& list) {
    if (list.size() >= 2)
        std::shuffle(list.begin(), list.end(), gf_randomEngine());
    return list;
}

} // namespace

const std::vector<std::string>& gf_similarTypes(const std::string& type) {
    const auto found = g_similarTypeLists.find(type);
    if (found != g_similarTypeLists.end())
        return lf_shuffled(found->second);
    const std::vector<std::string>* models = gf_categoryModels(gf_typeCategory(type));
    if (models == nullptr || models->empty())
        return g_noSimilarTypes;
    // The emptiness test above keeps the modulo from dividing by zero. With 3 models a draw of 7
    // gives index 1, and a single model uses no draw.
    const std::string& picked =
        models->size() == 1 ? models->front() : (*models)[gf_randomEngine()() % models->size()];
    if (picked.empty())
        return g_noSimilarTypes;
    // This overwrites the previous pick, so a reference kept from an earlier pick now shows the
    // new model.
    g_pickedModel.assign(1, picked);
    return g_pickedModel;
}

const std::vector<std::string>&
gf_similarModelsOfAirline(const std::pair<std::string, std::string>& airlineAndModel) {
    const auto airline = g_airlineSimilarModels.find(airlineAndModel.first);
    if (airline == g_airlineSimilarModels.end())
        return g_noSimilarTypes;
    const auto model = airline->second.find(airlineAndModel.second);
    if (model == airline->second.end())
        return g_noSimilarTypes;
    return lf_shuffled(model->second);
}
