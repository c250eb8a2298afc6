// Attribute readers shared by the data-base reader and the learned-file reader.
#pragma once

#include <pugixml.hpp>

// The attribute converted with strtod (leading blanks skipped, trailing text
// ignored, 0.0 when no number starts it); 0.0 for a null node or an absent
// attribute.
double gf_attributeDouble(const pugi::xml_node& node, const char* name);
// True when the attribute exists and starts with 1, t, T, y or Y.
bool gf_attributeBool(const pugi::xml_node& node, const char* name);
