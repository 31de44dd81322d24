// SPDX-License-Identifier: MIT
// Every SSE2 kernel of text/kernels/ beside its plain twin, on the same
// inputs: every length from 0 to 70 units at every offset within a vector,
// every byte value where the kernel compares bytes, and random inputs. The
// plain twin states what the kernel does; where SSE2 is not built, the
// plain forms alone are checked against the tables' expectations.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "text/kernels/address_run.h"
#include "text/kernels/ascii_run.h"
#include "text/kernels/find_either.h"
#include "text/kernels/line_feeds.h"
#include "text/kernels/unit_masks.h"
#include "text/kernels/widen_ascii.h"

namespace pelka::text {
namespace {

constexpr std::size_t kMostLength = 70;
constexpr std::size_t kOffsets = 16;  // every offset of a byte within a vector

// Bytes that tell a compare of the whole byte from one of some of its bits:
// those around the wanted ones, the high bit set and clear, and zero.
const std::vector<unsigned char> kNearBytes = {0x00, 0x0A, 0x0D, 0x2C, 0x09, 0x22, 0x7F, 0x80,
                                               0x8A, 0x8D, 0xAC, 0xFF, 0x0B, 0x2D, 0x41, 0x81};

// `n` bytes at offset `offset` of their own allocation, which ends right after them.
struct Placed {
    std::vector<unsigned char> room;
    std::size_t offset;
    Placed(const std::vector<unsigned char>& bytes, std::size_t offset) : room(offset + bytes.size()), offset(offset) {
        std::copy(bytes.begin(), bytes.end(), room.begin() + static_cast<long>(offset));
    }
    const unsigned char* bytes() const { return room.data() + offset; }
    const char* chars() const { return reinterpret_cast<const char*>(bytes()); }
};

std::vector<unsigned char> randomBytes(std::mt19937& rng, std::size_t n, const std::vector<unsigned char>& alphabet) {
    std::vector<unsigned char> bytes(n);
    for (unsigned char& b : bytes) b = alphabet[rng() % alphabet.size()];
    return bytes;
}

std::vector<unsigned char> allBytes() {
    std::vector<unsigned char> bytes(256);
    for (unsigned v = 0; v < 256; ++v) bytes[v] = static_cast<unsigned char>(v);
    return bytes;
}

// --- The run of bytes below 80 (the canonical-form test) ---

void expectAsciiRun(const std::vector<unsigned char>& bytes, std::size_t offset, std::size_t expected) {
    const Placed placed(bytes, offset);
    const std::size_t n = bytes.size();
    ASSERT_EQ(plain::asciiRun(placed.bytes(), n), expected) << n << " at offset " << offset;
#if defined(__SSE2__)
    ASSERT_EQ(sse2::asciiRun(placed.bytes(), n), expected) << n << " at offset " << offset;
#endif
    ASSERT_EQ(asciiRun(placed.bytes(), n), expected);
}

TEST(KernelTwins, AsciiRunAgreesOnEveryLengthOffsetAndStop) {
    for (std::size_t n = 0; n <= kMostLength; ++n) {
        for (std::size_t offset = 0; offset < kOffsets; ++offset) {
            std::vector<unsigned char> bytes(n, 'a');
            expectAsciiRun(bytes, offset, n);
            for (std::size_t at = 0; at < n; ++at) {
                for (const unsigned char stop : {0x80, 0xFF, 0x9F}) {
                    bytes[at] = stop;
                    expectAsciiRun(bytes, offset, at);
                }
                bytes[at] = 0x7F;  // the last byte that is its own character goes on
            }
            expectAsciiRun(bytes, offset, n);
        }
    }
}

TEST(KernelTwins, AsciiRunAgreesOnEveryByteValueAtEveryPlace) {
    for (const std::size_t n : {std::size_t{17}, std::size_t{40}, kMostLength}) {
        for (std::size_t at = 0; at < n; ++at) {
            for (unsigned v = 0; v < 256; ++v) {
                std::vector<unsigned char> bytes(n, ' ');
                bytes[at] = static_cast<unsigned char>(v);
                expectAsciiRun(bytes, (at + v) % kOffsets, v >= 0x80 ? at : n);
            }
        }
    }
}

TEST(KernelTwins, AsciiRunAgreesOnRandomBytes) {
    std::mt19937 rng(80);
    const std::vector<unsigned char> alphabet = {'a', '0', 0x7F, 0x80, 0x82, 0xA0, 0xFF, 0x00};
    for (int round = 0; round < 4000; ++round) {
        const std::size_t n = rng() % 300;
        std::vector<unsigned char> bytes = randomBytes(rng, n, alphabet);
        // Mostly ASCII, as data lines are, so that runs reach past a vector.
        for (unsigned char& b : bytes)
            if (rng() % 8 != 0) b = 'x';
        const Placed placed(bytes, rng() % kOffsets);
        const std::size_t expected = plain::asciiRun(placed.bytes(), n);
#if defined(__SSE2__)
        ASSERT_EQ(sse2::asciiRun(placed.bytes(), n), expected) << n;
#endif
        ASSERT_EQ(asciiRun(placed.bytes(), n), expected);
    }
}

// --- Widening ASCII bytes into units (CP932 decoding) ---

// What every form must give: the count and the widened units before it.
void expectWidened(const unsigned char* p, std::size_t (*widen)(const unsigned char*, char16_t*), const char* form) {
    std::size_t expected = 0;
    while (expected < kWidenBytes && p[expected] < 0x80) ++expected;
    char16_t out[kWidenBytes];
    std::fill(out, out + kWidenBytes, u'\uABCD');
    ASSERT_EQ(widen(p, out), expected) << form;
    for (std::size_t k = 0; k < expected; ++k) ASSERT_EQ(out[k], static_cast<char16_t>(p[k])) << form << " " << k;
}

void expectWidenedByEveryForm(const unsigned char* p) {
    expectWidened(p, plain::widenAsciiRun, "plain");
#if defined(__SSE2__)
    expectWidened(p, sse2::widenAsciiRun, "sse2");
#endif
    expectWidened(p, widenAsciiRun, "chosen");
}

TEST(KernelTwins, WideningAgreesOnEveryByteValueAtEveryPlace) {
    for (std::size_t offset = 0; offset < kOffsets; ++offset) {
        for (std::size_t at = 0; at < kWidenBytes; ++at) {
            for (unsigned v = 0; v < 256; ++v) {
                std::vector<unsigned char> bytes(kWidenBytes);
                for (std::size_t k = 0; k < kWidenBytes; ++k) bytes[k] = static_cast<unsigned char>(0x20 + 5 * k);
                bytes[at] = static_cast<unsigned char>(v);
                expectWidenedByEveryForm(Placed(bytes, offset).bytes());
            }
        }
    }
}

TEST(KernelTwins, WideningAgreesOnRandomBytes) {
    std::mt19937 rng(16);
    const std::vector<unsigned char> bytes = allBytes();
    for (int round = 0; round < 20000; ++round) {
        std::vector<unsigned char> block = randomBytes(rng, kWidenBytes, bytes);
        for (unsigned char& b : block)
            if (rng() % 4 != 0) b &= 0x7F;
        expectWidenedByEveryForm(Placed(block, rng() % kOffsets).bytes());
    }
}

// --- The first of two units (line ends and quote marks in decoded text) ---

TEST(KernelTwins, FindEitherAgreesOnEveryLengthOffsetAndStart) {
    // Units equal to the wanted ones in one of their two bytes only.
    const std::u16string near = {u'\x0A0A', u'\x0A00', u'\xFF0A', u'\x0D0A', u'\x000B', u'\x8A0A', u'a', u'\x220A'};
    for (const auto& [a, b] :
         std::vector<std::pair<char16_t, char16_t>>{{u'\n', u'\r'}, {u'"', u'"'}, {u'\n', u'\n'}}) {
        for (std::size_t n = 0; n <= kMostLength; ++n) {
            for (std::size_t offset = 0; offset < 8; ++offset) {
                std::vector<char16_t> room(offset + n);
                for (std::size_t k = 0; k < n; ++k) room[offset + k] = near[(k * 7 + offset) % near.size()];
                const std::u16string_view text(room.data() + offset, n);
                for (std::size_t hit = 0; hit <= n; ++hit) {
                    if (hit < n) room[offset + hit] = hit % 2 == 0 ? a : b;
                    for (std::size_t from = 0; from <= n; ++from) {
                        const std::size_t expected = from <= hit ? hit : n;
                        ASSERT_EQ(plain::findEither(text, from, a, b), expected) << n << " " << hit << " " << from;
#if defined(__SSE2__)
                        ASSERT_EQ(sse2::findEither(text, from, a, b), expected) << n << " " << hit << " " << from;
#endif
                        ASSERT_EQ(findEither(text, from, a, b), expected);
                    }
                    if (hit < n) room[offset + hit] = near[(hit * 7 + offset) % near.size()];
                }
            }
        }
    }
}

TEST(KernelTwins, FindEitherAgreesOnRandomText) {
    std::mt19937 rng(8);
    const std::u16string alphabet = {u'\n', u'\r', u'"', u'\x0A0D', u'\x0D0D', u'x', u'\u3042', u'\xFFFF'};
    for (int round = 0; round < 5000; ++round) {
        std::u16string text(rng() % 200, u'x');
        for (char16_t& c : text)
            if (rng() % 16 == 0) c = alphabet[rng() % alphabet.size()];
        const std::size_t from = text.empty() ? 0 : rng() % (text.size() + 1);
        const std::size_t expected = plain::findEither(text, from, u'\n', u'\r');
#if defined(__SSE2__)
        ASSERT_EQ(sse2::findEither(text, from, u'\n', u'\r'), expected);
#endif
        ASSERT_EQ(findEither(text, from, u'\n', u'\r'), expected);
    }
}

// --- The LFs of a step of bytes (line ends in CP932 bytes) ---

std::uint64_t lineFeedsOf(const unsigned char* p) {
    std::uint64_t found = 0;
    for (unsigned k = 0; k < 64; ++k)
        if (p[k] == '\n') found |= std::uint64_t{1} << k;
    return found;
}

TEST(KernelTwins, LineFeedsAgreeOnEveryByteValueAtEveryPlace) {
    for (std::size_t offset = 0; offset < kOffsets; ++offset) {
        for (std::size_t at = 0; at < 64; ++at) {
            for (unsigned v = 0; v < 256; ++v) {
                std::vector<unsigned char> bytes(64, 'x');
                bytes[(at + 17) % 64] = '\r';
                bytes[at] = static_cast<unsigned char>(v);
                const Placed placed(bytes, offset);
                const std::uint64_t expected = lineFeedsOf(placed.bytes());
                ASSERT_EQ(plain::lineFeedsInStep(placed.chars()), expected) << at << " " << v;
#if defined(__SSE2__)
                ASSERT_EQ(sse2::lineFeedsInStep(placed.chars()), expected) << at << " " << v;
#endif
                ASSERT_EQ(lineFeedsInStep(placed.chars()), expected);
            }
        }
    }
}

TEST(KernelTwins, LineFeedsAgreeOnRandomSteps) {
    std::mt19937 rng(64);
    for (int round = 0; round < 20000; ++round) {
        const Placed placed(randomBytes(rng, 64, kNearBytes), rng() % kOffsets);
        const std::uint64_t expected = lineFeedsOf(placed.bytes());
        ASSERT_EQ(plain::lineFeedsInStep(placed.chars()), expected);
#if defined(__SSE2__)
        ASSERT_EQ(sse2::lineFeedsInStep(placed.chars()), expected);
#endif
        ASSERT_EQ(lineFeedsInStep(placed.chars()), expected);
    }
}

// --- Where a delimiter stands (the split of a line into fields) ---

template <typename Char>
std::uint64_t unitsOf(const Char* p, std::size_t n, Char unit) {
    std::uint64_t found = 0;
    for (std::size_t k = 0; k < n; ++k)
        if (p[k] == unit) found |= std::uint64_t{1} << k;
    return found;
}

// The step, the chunk and every tail of a line of `n` units at `offset`,
// through every form, against a plain count of the same units.
template <typename Char>
void expectUnitMasks(const std::vector<Char>& units, std::size_t offset, Char unit) {
    std::vector<Char> room(offset + units.size());
    std::copy(units.begin(), units.end(), room.begin() + static_cast<long>(offset));
    const Char* const p = room.data() + offset;
    const std::size_t n = units.size();
    const std::basic_string_view<Char> line(p, n);
    const plain::UnitMasks<Char> plainForm(unit);
#if defined(__SSE2__)
    const sse2::UnitMasks<Char> sse2Form(unit);
#endif
    const UnitMasks<Char> chosenForm(unit);
    if (n >= kStepUnits) {
        const std::uint64_t expected = unitsOf(p, kStepUnits, unit);
        ASSERT_EQ(plainForm.inStep(p), expected);
#if defined(__SSE2__)
        ASSERT_EQ(sse2Form.inStep(p), expected);
#endif
        ASSERT_EQ(chosenForm.inStep(p), expected);
    }
    if (n >= kChunkUnits<Char>) {
        const std::uint64_t expected = unitsOf(p, kChunkUnits<Char>, unit);
        ASSERT_EQ(plainForm.inChunk(p), expected);
#if defined(__SSE2__)
        ASSERT_EQ(sse2Form.inChunk(p), expected);
#endif
        // The tails the split asks for: one unit up to a step, of a line of a chunk or more.
        for (std::size_t from = n > kStepUnits ? n - kStepUnits : 0; from < n; ++from) {
            const std::uint64_t tail = unitsOf(p + from, n - from, unit);
            ASSERT_EQ(plainForm.inTail(line, from), tail) << n << " " << from;
#if defined(__SSE2__)
            ASSERT_EQ(sse2Form.inTail(line, from), tail) << n << " " << from;
#endif
            ASSERT_EQ(chosenForm.inTail(line, from), tail);
        }
    }
}

TEST(KernelTwins, ByteMasksOfADelimiterAgreeOnEveryLengthAndOffset) {
    std::mt19937 rng(44);
    for (const char delimiter : {',', '\t', '\x80', '\xFF', '\0'}) {
        for (std::size_t n = 0; n <= kMostLength; ++n) {
            for (std::size_t offset = 0; offset < kOffsets; ++offset) {
                std::vector<char> bytes(n);
                for (char& b : bytes) b = static_cast<char>(kNearBytes[rng() % kNearBytes.size()]);
                for (std::size_t k = 0; k < n; ++k)
                    if (rng() % 4 == 0) bytes[k] = delimiter;
                expectUnitMasks(bytes, offset, delimiter);
            }
        }
    }
}

TEST(KernelTwins, ByteMasksOfADelimiterAgreeOnEveryByteValueAtEveryPlace) {
    for (unsigned v = 0; v < 256; ++v) {
        for (std::size_t at = 0; at < 66; ++at) {
            std::vector<char> bytes(66, ',');
            bytes[at] = static_cast<char>(v);
            expectUnitMasks(bytes, at % kOffsets, ',');
            expectUnitMasks(bytes, 0, static_cast<char>(v));
        }
    }
}

TEST(KernelTwins, UnitMasksOfADelimiterAgreeOnEveryLengthAndOffset) {
    std::mt19937 rng(16);
    // Units that match the delimiter in one byte only, or in none.
    const std::u16string near = {u'\x2C2C', u'\x002D', u'\x2C00', u'\xFF2C', u'\x8000', u'x', u'\u3001', u'\t'};
    for (const char16_t delimiter : {u',', u'\t', u'\u3001', u'\xFFFF'}) {
        for (std::size_t n = 0; n <= kMostLength; ++n) {
            for (std::size_t offset = 0; offset < 8; ++offset) {
                std::vector<char16_t> units(n);
                for (char16_t& u : units) u = rng() % 3 == 0 ? delimiter : near[rng() % near.size()];
                expectUnitMasks(units, offset, delimiter);
            }
        }
    }
}

// --- A run of addresses (the delimiters that close a line) ---

TEST(KernelTwins, AddressRunsAgreeOnEveryLength) {
    constexpr std::uintptr_t kUnwritten = 0xDEAD;
    for (std::size_t run = 0; run <= kMostLength; ++run) {
        for (const std::uintptr_t end : {std::uintptr_t{1000}, std::uintptr_t{0x7FFF'FFFF'FFFF}, std::uintptr_t{run}}) {
            const auto expectRun = [&](std::uintptr_t* (*append)(std::size_t, std::uintptr_t, std::uintptr_t*),
                                       std::size_t spill, const char* form) {
                // One address before the run and those past its spill are never written.
                std::vector<std::uintptr_t> room(1 + run + spill + 1, kUnwritten);
                ASSERT_EQ(append(run, end, room.data() + 1), room.data() + 1 + run) << form;
                for (std::size_t k = 0; k < run; ++k) ASSERT_EQ(room[1 + k], end - run + k) << form << " " << k;
                ASSERT_EQ(room.front(), kUnwritten) << form;
                ASSERT_EQ(room.back(), kUnwritten) << form;
                if (spill == 0) {
                    ASSERT_EQ(room[1 + run], kUnwritten) << form;
                }
            };
            expectRun(plain::appendAddressRun, plain::kAddressRunSpill, "plain");
#if defined(__SSE2__)
            expectRun(sse2::appendAddressRun, sse2::kAddressRunSpill, "sse2");
#endif
            expectRun(appendAddressRun, kAddressRunSpill, "chosen");
        }
    }
}

}  // namespace
}  // namespace pelka::text
