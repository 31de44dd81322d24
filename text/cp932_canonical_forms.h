// SPDX-License-Identifier: MIT
#pragma once
// Which one-byte and two-byte sequences are the encoder's own form of the
// character they decode to. Bytes made only of such characters decode and
// encode back to themselves, so much can be done on them without decoding.

#include <array>
#include <cstddef>
#include <cstdint>

namespace pelka::text {

class Cp932CanonicalForms {
public:
    // The one table, worked out from the conversion tables, so the two can
    // never disagree.
    static const Cp932CanonicalForms& table() {
        static const Cp932CanonicalForms forms;
        return forms;
    }

    // The size of the character that starts p[0, n), n > 0, when it is in
    // canonical form; 0 when it is not.
    std::size_t canonicalSizeAt(const unsigned char* p, std::size_t n) const {
        switch (starts_[p[0]]) {
            case Start::single: return 1;
            case Start::lead: return n > 1 && pair(p[0], p[1]) ? 2 : 0;
            case Start::otherForm: return 0;
        }
        return 0;
    }

private:
    // What a byte that starts a character is.
    enum class Start : std::uint8_t {
        otherForm,  // a single byte that is not the encoder's form of its character
        single,     // a single byte that is
        lead,       // the lead byte of a pair: pair() tells
    };

    Cp932CanonicalForms();
    bool pair(unsigned char lead, unsigned char trail) const {
        const unsigned both = static_cast<unsigned>(lead) << 8 | trail;
        return (pairs_[both / 64] >> (both % 64) & 1u) != 0;
    }
    void markPairsOf(unsigned lead);

    std::array<Start, 256> starts_{};
    std::array<std::uint64_t, 65536 / 64> pairs_{};
};

}  // namespace pelka::text
