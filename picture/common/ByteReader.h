#pragma once

// Little- and big-endian reads over a file's bytes that cannot run past them.

#include <QByteArrayView>

#include <cstdint>
#include <optional>

namespace nerumbo::picture {

/// What a ByteReader throws for a read past the end of its bytes (or before
/// their start). The dispatch turns it into the format's "not valid": a check
/// that forgot a length costs the file, never a read out of bounds.
struct ReadPastEnd { };

/// Reads of fixed-size integers at byte offsets. `u8` … `s32` return the
/// value or throw ReadPastEnd; the `try` forms return nullopt instead, for
/// the places where running out of bytes is an answer (a truncated stream
/// drawn as far as it goes) rather than a broken file.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView bytes, bool bigEndian = false)
        : m_bytes(bytes)
        , m_big(bigEndian)
    {
    }

    std::int64_t size() const { return m_bytes.size(); }
    const char* data() const { return m_bytes.data(); }
    bool has(std::int64_t offset, std::int64_t length) const
    {
        return offset >= 0 && length >= 0 && offset <= size() && length <= size() - offset;
    }

    std::uint8_t u8(std::int64_t offset) const { return std::uint8_t(at(offset, 1)); }
    std::uint16_t u16(std::int64_t offset) const { return std::uint16_t(at(offset, 2)); }
    std::uint32_t u32(std::int64_t offset) const { return std::uint32_t(at(offset, 4)); }
    std::uint64_t u64(std::int64_t offset) const { return at(offset, 8); }
    std::int16_t s16(std::int64_t offset) const { return std::int16_t(u16(offset)); }
    std::int32_t s32(std::int64_t offset) const { return std::int32_t(u32(offset)); }

    std::optional<std::uint8_t> tryU8(std::int64_t offset) const { return tried<std::uint8_t>(offset, 1); }
    std::optional<std::uint16_t> tryU16(std::int64_t offset) const { return tried<std::uint16_t>(offset, 2); }
    std::optional<std::uint32_t> tryU32(std::int64_t offset) const { return tried<std::uint32_t>(offset, 4); }
    std::optional<std::uint64_t> tryU64(std::int64_t offset) const { return tried<std::uint64_t>(offset, 8); }
    std::optional<std::int16_t> tryS16(std::int64_t offset) const { return tried<std::int16_t>(offset, 2); }
    std::optional<std::int32_t> tryS32(std::int64_t offset) const { return tried<std::int32_t>(offset, 4); }

private:
    template <typename T> std::optional<T> tried(std::int64_t offset, int length) const
    {
        if (!has(offset, length))
            return std::nullopt;
        return T(unchecked(offset, length));
    }

    std::uint64_t at(std::int64_t offset, int length) const
    {
        if (!has(offset, length))
            throw ReadPastEnd {};
        return unchecked(offset, length);
    }

    std::uint64_t unchecked(std::int64_t offset, int length) const
    {
        std::uint64_t value = 0;
        for (int i = 0; i < length; ++i) {
            const auto byte = static_cast<std::uint8_t>(m_bytes[offset + (m_big ? i : length - 1 - i)]);
            value = (value << 8) | byte;
        }
        return value;
    }

    QByteArrayView m_bytes;
    bool m_big = false;
};

} // namespace nerumbo::picture
