/*
 * Packs simulator variables into the byte block of a data answer and reads numbers back out of a
 * data set. The block holds no names, lengths or padding, so the order and types of the items
 * alone fix its layout. gf_dataTypeSize gives the width of each value, and its 0 for a varying
 * length steers both the text packing and fixedSize. Every item must point to a variable before
 * either direction runs.
 */
#include "platform/simconnect/data_definition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace simconnect {

namespace {

template <class T>
void lf_append(std::vector<std::byte>& out, T value) {
    // The value goes out in the machine's own byte order.
    const auto* bytes = reinterpret_cast<const std::byte*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

template <class T>
T lf_load(const std::byte* data) {
    // Values follow each other without padding, so a double after one 4-byte integer starts at
    // offset 4; copying the bytes avoids a misaligned read.
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

// Integers take the number's whole part, as the simulator's casts do;
// values outside the type's range are clamped rather than wrapped.
template <class T>
T lf_integer(double value) {
    // NaN and the infinities have no whole part and become 0, so an infinity is not clamped to a
    // limit.
    if (!std::isfinite(value))
        return 0;
    const double low = static_cast<double>(std::numeric_limits<T>::min());
    const double high = static_cast<double>(std::numeric_limits<T>::max());
    if (value <= low)
        return std::numeric_limits<T>::min();
    // The largest 64-bit integer rounds up to 2^63 as a double, which no longer fits the type.
    // Comparing with >= catches that value before the cast, whose result would be undefined. In
    // range, the cast cuts towards zero: -3.9 becomes -3.
    if (value >= high)
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

void lf_appendNumber(std::vector<std::byte>& out, SIMCONNECT_DATATYPE type, double value) {
    switch (type) {
    case SIMCONNECT_DATATYPE_INT32:
        lf_append(out, lf_integer<std::int32_t>(value));
        break;
    case SIMCONNECT_DATATYPE_INT64:
        lf_append(out, lf_integer<std::int64_t>(value));
        break;
    case SIMCONNECT_DATATYPE_FLOAT32:
        lf_append(out, static_cast<float>(value));
        break;
    default:
        lf_append(out, value);
        break;
    }
}

double lf_loadNumber(const std::byte* data, SIMCONNECT_DATATYPE type) {
    switch (type) {
    case SIMCONNECT_DATATYPE_INT32:
        return lf_load<std::int32_t>(data);
    case SIMCONNECT_DATATYPE_INT64:
        return static_cast<double>(lf_load<std::int64_t>(data));
    case SIMCONNECT_DATATYPE_FLOAT32:
        return lf_load<float>(data);
    default:
        return lf_load<double>(data);
    }
}

// A fixed string is cut to leave room for its terminating zero and padded
// with zeros; STRINGV is the text and one zero.
void lf_appendText(std::vector<std::byte>& out, SIMCONNECT_DATATYPE type, const std::string& text) {
    const std::size_t size = gf_dataTypeSize(type);
    // For an 8-byte string, a text of 10 characters keeps 7 and gets one zero, and a text of 3
    // gets five zeros. Size 0 means the whole text is kept. The cut counts bytes, so it can split
    // a multi-byte character.
    const std::size_t length = size == 0 ? text.size() : std::min(text.size(), size - 1);
    const auto* bytes = reinterpret_cast<const std::byte*>(text.data());
    out.insert(out.end(), bytes, bytes + length);
    out.insert(out.end(), (size == 0 ? 1 : size - length), std::byte{0});
}

} // namespace

std::size_t gf_dataTypeSize(SIMCONNECT_DATATYPE type) {
    switch (type) {
    case SIMCONNECT_DATATYPE_INT32:
    case SIMCONNECT_DATATYPE_FLOAT32:
        return 4;
    case SIMCONNECT_DATATYPE_INT64:
    case SIMCONNECT_DATATYPE_FLOAT64:
    case SIMCONNECT_DATATYPE_STRING8:
        return 8;
    case SIMCONNECT_DATATYPE_STRING32:
        return 32;
    case SIMCONNECT_DATATYPE_STRING64:
        return 64;
    case SIMCONNECT_DATATYPE_STRING128:
        return 128;
    case SIMCONNECT_DATATYPE_STRING256:
        return 256;
    default:
        return 0;
    }
}

bool gf_typeFits(const SimVariable& variable, SIMCONNECT_DATATYPE type) {
    switch (type) {
    case SIMCONNECT_DATATYPE_INT32:
    case SIMCONNECT_DATATYPE_INT64:
    case SIMCONNECT_DATATYPE_FLOAT32:
    case SIMCONNECT_DATATYPE_FLOAT64:
        return !variable.text;
    case SIMCONNECT_DATATYPE_STRING8:
    case SIMCONNECT_DATATYPE_STRING32:
    case SIMCONNECT_DATATYPE_STRING64:
    case SIMCONNECT_DATATYPE_STRING128:
    case SIMCONNECT_DATATYPE_STRING256:
    case SIMCONNECT_DATATYPE_STRINGV:
        return variable.text;
    default:
        return false;
    }
}

std::size_t DataDefinition::fixedSize() const {
    std::size_t size = 0;
    for (const DefinitionItem& item : items) {
        const std::size_t itemSize = gf_dataTypeSize(item.type);
        // One item of varying length makes the whole block vary, so the sum so far is discarded. A
        // definition without items also gives 0.
        if (itemSize == 0)
            return 0;
        size += itemSize;
    }
    return size;
}

std::vector<std::byte> DataDefinition::encode(const World& world, const SimObject& object) const {
    std::vector<std::byte> out;
    for (const DefinitionItem& item : items) {
        if (item.variable->text)
            lf_appendText(out, item.type, gf_readText(*item.variable, world, object));
        else
            lf_appendNumber(out, item.type, gf_readNumber(*item.variable, world, object));
    }
    return out;
}

// No length is passed in, so the caller must make sure that data holds the whole block before
// calling.
void DataDefinition::decode(const std::byte* data, SimObject& object,
                            std::vector<std::pair<std::string, double>>& values) const {
    for (const DefinitionItem& item : items) {
        if (!item.variable->text) {
            const double value = lf_loadNumber(data, item.type);
            // Only values the object accepted are reported, and they are reported as read from the
            // block, before any change gf_writeNumber may make.
            if (gf_writeNumber(*item.variable, object, value))
                values.emplace_back(item.variable->name, value);
        }
        // The step is taken for texts and refused values too; otherwise the next item would be
        // read from the wrong offset.
        data += gf_dataTypeSize(item.type);
    }
}

} // namespace simconnect
