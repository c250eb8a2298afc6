// The one checked reader over the bytes of a BGL scenery file.
//
// Every field of a BGL file is read through a BglReader: little-endian
// integers and floats at a 64-bit byte offset, each read checked against the
// window the reader covers (the whole file, or one record whose size the file
// gives). A read outside the window throws BglRangeError, whose text names
// the file and the offset, so a truncated or corrupt file costs one error for
// that file and never a read outside the buffer. A reader only views the
// bytes and the path text; both must outlive it. Any thread.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

// A BGL field or record that lies outside the file or outside its record.
class BglRangeError : public std::out_of_range {
public:
    BglRangeError(const std::string& text, std::uint64_t offset)
        : std::out_of_range(text), m_offset(offset) {}
    // File offset of the read or record that did not fit.
    std::uint64_t offset() const { return m_offset; }

private:
    std::uint64_t m_offset;
};

class BglReader {
public:
    // The whole file.
    BglReader(std::span<const std::uint8_t> bytes, std::string_view path);

    // A reader over the record at offset (absolute) of the given size, for
    // reading the record's own fields. Throws BglRangeError when the record
    // does not lie whole inside this reader's window.
    BglReader record(std::uint64_t offset, std::uint64_t size, std::string_view what) const;

    std::uint16_t u16(std::uint64_t offset) const;
    std::uint32_t u32(std::uint64_t offset) const;
    std::int32_t i32(std::uint64_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
    float f32(std::uint64_t offset) const;

    // Absolute offsets of the window: [begin, end).
    std::uint64_t begin() const { return m_begin; }
    std::uint64_t end() const { return m_end; }
    std::string_view path() const { return m_path; }

    // Throws BglRangeError for a structural fault found by a decoder.
    [[noreturn]] void fail(std::uint64_t offset, std::string_view problem) const;

private:
    BglReader(const BglReader& parent, std::uint64_t begin, std::uint64_t end, std::string_view what);
    // Checks [offset, offset + count) against the window; throws otherwise.
    void check(std::uint64_t offset, std::uint64_t count) const;
    std::uint32_t load(std::uint64_t offset, unsigned count) const;

    std::span<const std::uint8_t> m_bytes;
    std::string_view m_path;
    std::uint64_t m_begin = 0;
    std::uint64_t m_end = 0;
    std::string_view m_what; // "file", "airport record", ...: static texts only
};
