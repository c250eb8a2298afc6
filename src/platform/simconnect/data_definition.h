// A client's data definition: the variables it asked for, in order, with the
// data type of each, and the packing of their values into the bytes of a
// data answer or out of the bytes of a data set.
#pragma once

#include "platform/simconnect/sim_variables.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace simconnect {

struct DefinitionItem {
    const SimVariable* variable = nullptr;
    SIMCONNECT_DATATYPE type = SIMCONNECT_DATATYPE_FLOAT64;
};

// Bytes of one value of the type; 0 for STRINGV (its length varies) and for
// types the stand-in does not know.
std::size_t gf_dataTypeSize(SIMCONNECT_DATATYPE type);
// Whether a variable can be carried as that type: numbers as integers or
// floats, texts as fixed or variable strings.
bool gf_typeFits(const SimVariable& variable, SIMCONNECT_DATATYPE type);

struct DataDefinition {
    std::vector<DefinitionItem> items;

    // The size of one block of values, or 0 when a STRINGV makes it vary.
    std::size_t fixedSize() const;
    std::vector<std::byte> encode(const World& world, const SimObject& object) const;
    // Sets the object's settable variables from a block of fixedSize() bytes;
    // read-only ones are skipped. Appends every value it set to values.
    void decode(const std::byte* data, SimObject& object,
                std::vector<std::pair<std::string, double>>& values) const;
};

} // namespace simconnect
