/*
 * Bounds-checked decoding over one shared byte buffer. Offsets stay absolute in nested windows
 * too, so a sub-reader only narrows the limits. The numeric reads go through load, which calls
 * check before it forms a pointer.
 */
#include "airport_data/bgl_binary.h"

#include <fmt/format.h>

#include <bit>
#include <cstring>

BglReader::BglReader(std::span<const std::uint8_t> bytes, std::string_view path)
    : m_bytes(bytes), m_path(path), m_begin(0), m_end(bytes.size()), m_what("file") {}

// Takes the limits untested; record checks them against the parent first.
BglReader::BglReader(const BglReader& parent, std::uint64_t begin, std::uint64_t end, std::string_view what)
    : m_bytes(parent.m_bytes), m_path(parent.m_path), m_begin(begin), m_end(end), m_what(what) {}

BglReader BglReader::record(std::uint64_t offset, std::uint64_t size, std::string_view what) const {
    // Written so that no sum can wrap: sizes come from the file.
    if (offset < m_begin || offset > m_end || size > m_end - offset)
        throw BglRangeError(
            fmt::format("BGL file {}: {} of {} bytes at offset {} runs past the end of the {} "
                        "(offset {})",
                        m_path, what, size, offset, m_what, m_end),
            offset);
    return BglReader(*this, offset, offset + size, what);
}

void BglReader::check(std::uint64_t offset, std::uint64_t count) const {
    // offset > m_end must come before the unsigned subtraction, which would otherwise wrap to a
    // huge number and let the read pass. In a window of 100 to 160, 4 bytes at 156 fit and at 157
    // throw.
    if (offset < m_begin || offset > m_end || count > m_end - offset)
        throw BglRangeError(fmt::format("BGL file {}: read of {} bytes at offset {} lies outside the {} "
                                        "(offsets {} to {})",
                                        m_path, count, offset, m_what, m_begin, m_end),
                            offset);
}

void BglReader::fail(std::uint64_t offset, std::string_view problem) const {
    throw BglRangeError(fmt::format("BGL file {}: {} at offset {}", m_path, problem, offset), offset);
}

// Little-endian, whatever the machine.
std::uint32_t BglReader::load(std::uint64_t offset, unsigned count) const {
    check(offset, count);
    const std::uint8_t* bytes = m_bytes.data() + offset;
    // Starts at zero because a 2-byte read fills only the low half; count must not exceed 4.
    std::uint32_t value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // memcpy, since a field may lie at an unaligned offset.
        std::memcpy(&value, bytes, count);
    } else {
        for (unsigned i = 0; i < count; ++i)
            value |= std::uint32_t{bytes[i]} << (8 * i);
    }
    return value;
}

std::uint16_t BglReader::u16(std::uint64_t offset) const {
    return static_cast<std::uint16_t>(load(offset, 2));
}

std::uint32_t BglReader::u32(std::uint64_t offset) const {
    return load(offset, 4);
}

float BglReader::f32(std::uint64_t offset) const {
    // Reinterprets the bits without converting, so NaN and infinity come through and callers must
    // test for them.
    return std::bit_cast<float>(load(offset, 4));
}
