// SPDX-License-Identifier: MIT
#include "text/cp932_canonical_forms.h"

#include "text/cp932_tables.h"

namespace pelka::text {
namespace {

// A byte or pair is canonical when the unit it decodes to encodes back to exactly those bytes;
// U+FFFD and kTrailReadAgain stand for invalid or unfinished bytes, so they never count.
bool encodesTo(char16_t unit, unsigned bytes) {
    return unit != 0xFFFD && unit != cp932::kTrailReadAgain && cp932::kEncode[unit] == bytes;
}

}  // namespace

Cp932CanonicalForms::Cp932CanonicalForms() {
    for (unsigned byte = 0; byte < 256; ++byte) {
        // A nonzero row start marks a lead byte, whose single entry is unused, so only its pairs
        // are classified.
        if (cp932::kRowStart[byte] != 0) {
            starts_[byte] = Start::lead;
            markPairsOf(byte);
        } else {
            starts_[byte] = encodesTo(cp932::kSingle[byte], byte) ? Start::single : Start::otherForm;
        }
    }
}

void Cp932CanonicalForms::markPairsOf(unsigned lead) {
    const char16_t* row = cp932::kPairs + cp932::kRowStart[lead];
    for (unsigned trail = 0; trail < 256; ++trail) {
        // Bits are keyed by lead and trail together: 0x81 then 0x51 gives 0x8151 = 33105, which
        // sets bit 17 of word 517.
        const unsigned both = lead << 8 | trail;
        if (encodesTo(row[trail], both)) pairs_[both / 64] |= std::uint64_t{1} << (both % 64);
    }
}

}  // namespace pelka::text
