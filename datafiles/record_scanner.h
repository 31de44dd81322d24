// SPDX-License-Identifier: MIT
#pragma once
// Where the records of a data file end when quote marks may stand in it: a
// line end within a quoted field belongs to the field. The same rule as
// splitFieldsInto's, followed unit by unit across the blocks of a file. Used
// by the line cutters only where the text holds a quote mark; elsewhere a
// line end always ends a record.

#include <cstddef>
#include <string>
#include <string_view>

#include <algorithm>
#include <bit>

#include "datafiles/field_split.h"
#include "text/cp932.h"
#include "text/kernels/byte_masks.h"

namespace pelka {

// Which line ends end a record outside quotes: CR LF only; LF (with CR LF);
// or LF, CR LF and a lone CR.
enum class RecordEnds : unsigned char { crlf, lf, any };

// Follows the state of a record from unit to unit: `Unit` is char16_t for
// text, char for CP932 bytes. On bytes a delimiter other than one byte below
// 40 is matched on the characters the bytes decode to.
template <typename Unit>
class RecordScanner {
public:
    RecordScanner(std::u16string_view delimiter, RecordEnds ends) : ends_(ends), quoting_(quotesOpenFields(delimiter)) {
        if (delimiter.empty()) delimiter = u",";
        search_.prepare(delimiter);
        if constexpr (sizeof(Unit) == 1) {
            if (const std::optional<char> byte = cp932DelimiterByte(delimiter)) byte_ = *byte;
        }
    }

    // At the start of a record.
    void reset() {
        at_ = At::fieldStart;
        matched_ = 0;
    }
    bool inQuotes() const { return at_ == At::inQuotes; }

    // Follows data[from, size) from the state at `from`. Calls
    // onEnd(textEnd, next) at each record end: the record's text ends at
    // textEnd, the next record starts at next. Returns where the state now
    // stands: `size`, or before a unit that needs the units after it to be
    // judged, unless `atEnd` says that none will come.
    template <typename OnEnd>
    std::size_t scan(const Unit* data, std::size_t from, std::size_t size, bool atEnd, const OnEnd& onEnd) {
        if constexpr (sizeof(Unit) == 1) {
            if (byte_ != '\0' && ends_ != RecordEnds::any) return scanBytes(data, from, size, atEnd, onEnd);
        }
        std::size_t i = from;
        while (i < size) {
            switch (at_) {
                case At::fieldStart:
                    if (quoting_ && data[i] == kQuote) {
                        at_ = At::inQuotes;
                        ++i;
                    } else {
                        at_ = At::inField;
                    }
                    break;
                case At::inField: i = scanField(data, i, size, atEnd, onEnd); break;
                case At::inQuotes: i = scanQuoted(data, i, size, atEnd, onEnd); break;
            }
            if (waiting_) {
                waiting_ = false;
                return i;
            }
        }
        return i;
    }

private:
    enum class At : unsigned char { fieldStart, inField, inQuotes };

    // scan() on CP932 bytes split at one byte, as nearly every file is: the
    // quote marks, delimiters and LFs are found 64 bytes a step, and only
    // those the state needs are visited (in quotes the quote marks, else the
    // delimiters and LFs), so that a file quoted in every field costs a few
    // instructions a field. The rule is that of the unit-by-unit scan below,
    // whose tests and fuzz target compare the two.
    template <typename OnEnd>
    std::size_t scanBytes(const char* data, std::size_t from, std::size_t size, bool atEnd, const OnEnd& onEnd) {
        const bool crlfOnly = ends_ == RecordEnds::crlf;
        const char delimiter = byte_;
        At at = at_;  // kept here, where the compiler holds it in a register
        // What a field that starts at i is: quoted or not, or at the end of
        // the bytes so far, not yet known.
        const auto startField = [&](std::size_t i) {
            if (i >= size) {
                at = At::fieldStart;
                return i;
            }
            if (quoting_ && data[i] == kQuote) {
                at = At::inQuotes;
                return i + 1;
            }
            at = At::inField;
            return i;
        };
        std::size_t i = at == At::fieldStart ? startField(from) : from;
        std::size_t base = i;  // the masks stand for [base, base + stepBytes)
        std::size_t stepBytes = 0;
        text::ByteMasks masks{0, 0, 0};
        while (i < size) {
            if (i >= base + stepBytes) {
                base = i;
                stepBytes = std::min<std::size_t>(64, size - i);
                masks = text::byteMasks(data + i, stepBytes, kQuote, delimiter, kLf);
            }
            const std::uint64_t wanted = at == At::inQuotes ? masks.a : (masks.b | masks.c);
            const std::uint64_t events = wanted & (~std::uint64_t{0} << (i - base));
            if (events == 0) {
                i = base + stepBytes;
                continue;
            }
            const std::size_t p = base + static_cast<unsigned>(std::countr_zero(events));
            if (at == At::inField) {
                if (data[p] == delimiter) {
                    i = startField(p + 1);
                    continue;
                }
                const bool afterCr = p > 0 && data[p - 1] == kCr;
                i = p + 1;
                if (!crlfOnly || afterCr) {
                    endRecord(afterCr ? p - 1 : p, p + 1, onEnd);
                    i = startField(p + 1);
                }
                continue;
            }
            // A quote mark in quotes: what follows it decides.
            if (p + 1 == size) {
                at_ = atEnd ? At::inField : At::inQuotes;  // at the end of the file it closes the field
                return atEnd ? size : waitAt(p);
            }
            const char next = data[p + 1];
            if (next == kQuote) {
                i = p + 2;
            } else if (next == delimiter) {
                i = startField(p + 2);
            } else if (next == kLf && !crlfOnly) {
                endRecord(p + 1, p + 2, onEnd);
                i = startField(p + 2);
            } else if (next == kCr && p + 2 == size && !atEnd) {
                at_ = at;
                return waitAt(p);
            } else if (next == kCr && p + 2 < size && data[p + 2] == kLf) {
                endRecord(p + 1, p + 3, onEnd);
                i = startField(p + 3);
            } else {
                i = p + 1;  // a quote mark on its own is text
            }
        }
        at_ = at;
        return i;
    }

    static constexpr Unit kQuote = static_cast<Unit>('"');
    static constexpr Unit kCr = static_cast<Unit>('\r');
    static constexpr Unit kLf = static_cast<Unit>('\n');
    static constexpr std::size_t kWait = static_cast<std::size_t>(-1);
    static constexpr std::size_t kNoLineEnd = static_cast<std::size_t>(-2);

    // Whether a record ends with the line end at data[i]: the units it
    // takes, kNoLineEnd, or kWait.
    std::size_t lineEndAt(const Unit* data, std::size_t i, std::size_t size, bool atEnd) const {
        if (data[i] == kLf) return ends_ == RecordEnds::crlf ? kNoLineEnd : 1;
        if (data[i] != kCr) return kNoLineEnd;
        if (i + 1 == size) {
            if (!atEnd) return kWait;
            return ends_ == RecordEnds::any ? 1 : kNoLineEnd;
        }
        if (data[i + 1] == kLf) return 2;
        return ends_ == RecordEnds::any ? 1 : kNoLineEnd;
    }

    std::size_t waitAt(std::size_t i) {
        waiting_ = true;
        return i;
    }

    template <typename OnEnd>
    void endRecord(std::size_t textEnd, std::size_t next, const OnEnd& onEnd) {
        onEnd(textEnd, next);
        reset();
    }

    // The rest of a field outside quotes: up to its delimiter or the end of
    // its record. Returns where the scan goes on; with waiting_ set, where
    // it waits for more units.
    template <typename OnEnd>
    std::size_t scanField(const Unit* data, std::size_t i, std::size_t size, bool atEnd, const OnEnd& onEnd) {
        while (i < size) {
            const Unit unit = data[i];
            if (unit == kCr || unit == kLf) {
                const std::size_t lineEnd = lineEndAt(data, i, size, atEnd);
                if (lineEnd == kWait) return waitAt(i);
                if (lineEnd != kNoLineEnd) {
                    endRecord(i, i + lineEnd, onEnd);
                    return i + lineEnd;
                }
            }
            std::size_t taken = 1;
            char16_t text = static_cast<char16_t>(unit);
            if constexpr (sizeof(Unit) == 1) {
                if (byte_ != '\0') {
                    ++i;
                    if (unit == byte_) {
                        at_ = At::fieldStart;
                        return i;
                    }
                    continue;
                }
                const text::Cp932Char c = text::cp932CharAt(std::string_view(data + i, size - i));
                if (c.cut && !atEnd) return waitAt(i);
                text = c.unit;
                taken = c.bytes;
            }
            i += taken;
            matched_ = search_.step(matched_, text);
            if (matched_ == search_.needle().size()) {
                matched_ = 0;
                at_ = At::fieldStart;
                return i;
            }
        }
        return i;
    }

    // Whether the delimiter stands at data[i]: the units it takes, 0, or kWait.
    std::size_t delimiterAt(const Unit* data, std::size_t i, std::size_t size, bool atEnd) const {
        const std::u16string_view delimiter = search_.needle();
        if constexpr (sizeof(Unit) == 1) {
            if (byte_ != '\0') return i < size ? (data[i] == byte_ ? 1 : 0) : (atEnd ? 0 : kWait);
            std::size_t at = i;
            for (const char16_t wanted : delimiter) {
                if (at == size) return atEnd ? 0 : kWait;
                const text::Cp932Char c = text::cp932CharAt(std::string_view(data + at, size - at));
                if (c.cut && !atEnd) return kWait;
                if (c.unit != wanted) return 0;
                at += c.bytes;
            }
            return at - i;
        } else {
            for (std::size_t k = 0; k < delimiter.size(); ++k) {
                if (i + k == size) return atEnd ? 0 : kWait;
                if (data[i + k] != delimiter[k]) return 0;
            }
            return delimiter.size();
        }
    }

    // The rest of a quoted field: up to its closing quote mark. Returns
    // where the scan goes on, or with waiting_ set the quote mark that waits
    // for the units after it.
    template <typename OnEnd>
    std::size_t scanQuoted(const Unit* data, std::size_t i, std::size_t size, bool atEnd, const OnEnd& onEnd) {
        for (;;) {
            const std::size_t quote = std::basic_string_view<Unit>(data, size).find(kQuote, i);
            if (quote == std::basic_string_view<Unit>::npos) return size;
            if (quote + 1 == size) {
                if (!atEnd) return waitAt(quote);
                at_ = At::inField;  // closed by the end of the file
                return size;
            }
            if (data[quote + 1] == kQuote) {
                i = quote + 2;
                continue;
            }
            const std::size_t delimiter = delimiterAt(data, quote + 1, size, atEnd);
            if (delimiter == kWait) return waitAt(quote);
            if (delimiter != 0) {
                at_ = At::fieldStart;
                return quote + 1 + delimiter;
            }
            const std::size_t lineEnd = lineEndAt(data, quote + 1, size, atEnd);
            if (lineEnd == kWait) return waitAt(quote);
            if (lineEnd != kNoLineEnd) {
                endRecord(quote + 1, quote + 1 + lineEnd, onEnd);
                return quote + 1 + lineEnd;
            }
            i = quote + 1;  // a quote mark on its own is text
        }
    }

    RecordEnds ends_;
    bool quoting_;
    char byte_ = '\0';  // on bytes, the delimiter's one byte, if it has one
    UnitSearch search_;
    At at_ = At::fieldStart;
    bool waiting_ = false;
    std::size_t matched_ = 0;  // units of the delimiter matched in a field outside quotes
};

}  // namespace pelka
