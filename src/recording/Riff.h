// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small building blocks of RIFF files: little-endian numbers, four-character codes and the
// INFO item ids that the wave knows. Pure functions, no state.
#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>

namespace riff {

inline void putU16(QByteArray &out, uint16_t v) {
    out.append(static_cast<char>(v & 0xff));
    out.append(static_cast<char>((v >> 8) & 0xff));
}

inline void putU32(QByteArray &out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Reads from `p`, which must hold at least 2 (4) bytes.
inline uint16_t getU16(const char *p) {
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return static_cast<uint16_t>(u[0] | (u[1] << 8));
}

inline uint32_t getU32(const char *p) {
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return static_cast<uint32_t>(u[0]) | (static_cast<uint32_t>(u[1]) << 8) |
           (static_cast<uint32_t>(u[2]) << 16) | (static_cast<uint32_t>(u[3]) << 24);
}

// A chunk id is four printable ASCII characters. Anything else where a chunk header is
// expected is audio or junk, not a chunk.
inline bool isFourCC(const char *p) {
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    return true;
}

// The standard INFO item ids, in the order they are written.
inline constexpr std::array<const char *, 23> kInfoIds = {
    "IARL", "IART", "ICMS", "ICMT", "ICOP", "ICRD", "ICRP", "IDIM", "IDPI", "IENG", "IGNR", "IKEY",
    "ILGT", "IMED", "INAM", "IPLT", "IPRD", "ISBJ", "ISFT", "ISHP", "ISRC", "ISRF", "ITCH"};

// Index of an INFO id in kInfoIds, or -1 when the wave does not know it.
int infoIndex(QByteArrayView id);

}  // namespace riff
