/*
 * Reads single XML attributes as a number or a flag, with 0.0 or false as the default.
 */
#include "core/xml_attributes.h"

#include <cstdlib>

double gf_attributeDouble(const pugi::xml_node& node, const char* name) {
    if (!node)
        return 0.0;
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return 0.0;
    return std::strtod(attribute.value(), nullptr);
}

bool gf_attributeBool(const pugi::xml_node& node, const char* name) {
    if (!node)
        return false;
    // An absent attribute has an empty value, whose first character is the terminator, so it
    // reaches the default case.
    switch (node.attribute(name).value()[0]) {
    case '1':
    case 't':
    case 'T':
    case 'y':
    case 'Y':
        return true;
    default:
        return false;
    }
}
