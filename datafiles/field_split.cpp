// SPDX-License-Identifier: MIT
#include "datafiles/field_split.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "text/kernels/address_run.h"
#include "text/kernels/byte_masks.h"
#include "text/kernels/unit_masks.h"

namespace pelka {

void UnitSearch::prepare(std::u16string_view needle) {
    if (needle == needle_) return;
    needle_.assign(needle);
    fallback_.assign(needle.size(), 0);
    for (std::size_t i = 1, border = 0; i < needle.size(); ++i) {
        while (border > 0 && needle[i] != needle[border]) border = fallback_[border - 1];
        if (needle[i] == needle[border]) ++border;
        fallback_[i] = static_cast<std::uint32_t>(border);
    }
}

std::size_t UnitSearch::step(std::size_t matched, char16_t unit) const {
    if (matched == needle_.size()) matched = fallback_[matched - 1];
    while (matched > 0 && unit != needle_[matched]) matched = fallback_[matched - 1];
    return unit == needle_[matched] ? matched + 1 : 0;
}

std::size_t UnitSearch::find(std::u16string_view text, std::size_t from) const {
    const std::size_t size = needle_.size();
    std::size_t matched = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        // The first unit alone is searched for by the library, a long run of
        // text that holds none of it at the library's speed.
        if (matched == 0) {
            i = text.find(needle_[0], i);
            if (i == std::u16string_view::npos) return i;
        }
        matched = step(matched, text[i]);
        if (matched == size) return i + 1 - size;
    }
    return std::u16string_view::npos;
}

namespace {

using text::kChunkUnits;
using text::kStepUnits;

// The common one-unit delimiter, on text. Case lines hold
// a delimiter every few units, so the scan looks at 64 units a step and
// visits only the delimiters it finds, in one run per step that the
// processor mispredicts only at its end. The fields are written through a
// plain pointer; one test before each step stands for both the room (a step
// writes at most 64 fields) and the limit of fields. The room is the fields
// of the line before, overwritten, and grows only past them.
// Returns how many fields the line has (at most `mostFields`): they are the
// first of `fields`, whose size is only the room.
template <typename Char>
std::size_t splitAtUnit(std::basic_string_view<Char> line, Char delimiter,
                        std::vector<std::basic_string_view<Char>>& fields, std::size_t mostFields) {
    using Field = std::basic_string_view<Char>;
    const Char* const data = line.data();
    const std::size_t size = line.size();
    if (fields.size() < 2 * kStepUnits) fields.resize(2 * kStepUnits);
    Field* out = fields.data();
    // With `out` below the guard there is room for a step's fields, and fewer
    // than mostFields have been written.
    const auto guardOf = [&] { return fields.data() + std::min(mostFields, fields.size() - kStepUnits + 1); };
    Field* guard = guardOf();
    // Whether the split goes on, past the guard, making room for one more step.
    const auto goesOn = [&] {
        const std::size_t written = static_cast<std::size_t>(out - fields.data());
        if (written >= mostFields) return false;
        if (fields.size() - written < kStepUnits) fields.resize(2 * fields.size());
        out = fields.data() + written;
        guard = guardOf();
        return true;
    };
    const Char* start = data;  // of the field not yet written
    const Char* const lineEnd = data + size;
    const Char* p = data;  // the first unit not yet scanned
    const text::UnitMasks<Char> delimiters(delimiter);
    // `found` holds the delimiters among the units from `p` on.
    const auto takeFields = [&](std::uint64_t found) {
        for (; found != 0; found &= found - 1) {
            const Char* const at = p + static_cast<unsigned>(std::countr_zero(found));
            *out++ = Field(start, static_cast<std::size_t>(at - start));
            start = at + 1;
        }
    };
    for (const Char* const stepsEnd = data + size / kStepUnits * kStepUnits; p != stepsEnd; p += kStepUnits) {
        if (out >= guard && !goesOn()) return mostFields;
        takeFields(delimiters.inStep(p));
    }
    if (p < lineEnd && size >= kChunkUnits<Char>) {
        if (out >= guard && !goesOn()) return mostFields;
        takeFields(delimiters.inTail(line, static_cast<std::size_t>(p - data)));
        p = lineEnd;
    }
    // Lines shorter than a chunk.
    for (; p < lineEnd; ++p) {
        if (*p != delimiter) continue;
        if (out >= guard && !goesOn()) return mostFields;
        *out++ = Field(start, static_cast<std::size_t>(p - start));
        start = p + 1;
    }
    if (out >= guard && !goesOn()) return mostFields;
    *out++ = Field(start, static_cast<std::size_t>(lineEnd - start));
    return std::min(static_cast<std::size_t>(out - fields.data()), mostFields);
}

// Appends the address of each delimiter that `found` holds, bit 0 standing
// for the unit at address `base`. A delimiter costs a handful of
// instructions and no view is made; they are taken two a turn, so that the
// loop's own count and test are paid once for two.
std::uintptr_t* appendDelimiters(std::uint64_t found, std::uintptr_t base, std::uintptr_t* out) {
    const auto lowest = [&] { return base + static_cast<std::uintptr_t>(std::countr_zero(found)); };
    while (found != 0) {
        out[0] = lowest();
        found &= found - 1;
        if (found == 0) return out + 1;
        out[1] = lowest();
        found &= found - 1;
        out += 2;
    }
    return out;
}

// The delimiters among the last 64 units of a line, bit 0 standing for the
// unit at `base`: those of the run of delimiters that closes the line, as
// most case lines end in some twenty fields left empty, are written as a
// run (text::appendAddressRun), with no bit visited; the others one by one. Asked inline, as a call
// of its own costs every line more than its body does.
inline std::uintptr_t* appendLastStep(std::uint64_t found, std::uintptr_t base, std::uintptr_t* out) {
    const auto run = static_cast<std::size_t>(std::countl_one(found));
    out = appendDelimiters(run == kStepUnits ? 0 : found & (~std::uint64_t{0} >> run), base, out);
    return text::appendAddressRun(run, base + kStepUnits, out);
}

// splitAtUnit for CP932 bytes, writing where the fields end, as
// Cp932FieldSpan reads them. Returns how many fields the line has (at most
// `mostFields`, at least 1). One test before each step stands for both the
// room (a step adds at most 64 delimiters) and the limit of fields: the
// delimiter that ends the last field kept is the last one needed.
std::size_t cp932FieldEnds(std::string_view line, char delimiter, std::vector<std::uintptr_t>& ends,
                           std::size_t mostFields) {
    const char* const data = line.data();
    const std::size_t size = line.size();
    const auto origin = reinterpret_cast<std::uintptr_t>(data);
    if (ends.size() < 2 * kStepUnits) ends.resize(2 * kStepUnits);
    ends[0] = origin - 1;
    std::uintptr_t* out = ends.data() + 1;  // the end of the field not yet ended
    // Delimiters written before the guard leave room for a step's more, the
    // spill of a run and the end of the last field, and are fewer than the
    // limit asks for.
    constexpr std::size_t kStepRoom = kStepUnits + text::kAddressRunSpill + 2;
    const auto guardOf = [&] { return ends.data() + 1 + std::min(mostFields, ends.size() - kStepRoom); };
    std::uintptr_t* guard = guardOf();
    // Whether the split goes on, past the guard, making room for one more step.
    const auto goesOn = [&] {
        const auto written = static_cast<std::size_t>(out - ends.data() - 1);
        if (written >= mostFields) return false;
        if (ends.size() - written < kStepRoom) ends.resize(2 * ends.size());
        out = ends.data() + 1 + written;
        guard = guardOf();
        return true;
    };
    // Past the limit, the last field kept ends at its delimiter; else the
    // last field runs to the end of the line.
    const auto fieldCount = [&] {
        const auto written = static_cast<std::size_t>(out - ends.data() - 1);
        if (written >= mostFields) return mostFields;
        ends[written + 1] = origin + size;
        return written + 1;
    };
    std::size_t p = 0;  // the first unit not yet scanned
    const text::UnitMasks<char> delimiters(delimiter);
    // The last 64 units of the line are read apart for the run that closes
    // it, whatever step it starts in; the steps before them are whole but
    // the first, cut to the units the others leave over.
    if (size >= kStepUnits) {
        const std::size_t lastStep = size - kStepUnits;
        if (const std::size_t lead = size % kStepUnits; lead != 0) {
            if (out >= guard && !goesOn()) return fieldCount();
            out = appendDelimiters(delimiters.inStep(data) & ~(~std::uint64_t{0} << lead), origin, out);
            p = lead;
        }
        for (; p != lastStep; p += kStepUnits) {
            if (out >= guard && !goesOn()) return fieldCount();
            out = appendDelimiters(delimiters.inStep(data + p), origin + p, out);
        }
        if (out >= guard && !goesOn()) return fieldCount();
        out = appendLastStep(delimiters.inStep(data + p), origin + p, out);
        return fieldCount();
    }
    if (size >= kChunkUnits<char>) {
        if (out >= guard && !goesOn()) return fieldCount();
        // The line as the end of a step that starts before it.
        const std::size_t before = kStepUnits - size;
        out = appendLastStep(delimiters.inTail(line, 0) << before, origin - before, out);
        return fieldCount();
    }
    // Lines shorter than a chunk.
    for (; p < size; ++p) {
        if (data[p] != delimiter) continue;
        if (out >= guard && !goesOn()) return fieldCount();
        *out++ = origin + p;
    }
    return fieldCount();
}

// The fields of a record that holds a quote mark, by the rule of quoted
// fields, their texts written end to end into `room` (at least as long as
// the record), `gap` units apart: no field's text is longer than its place
// in the record less its quote marks, and a gap replaces a delimiter.
// `findDelimiter(from)` gives the next delimiter at or after `from`, or
// npos. Calls onField(begin, size) for each field, and returns how many
// there are (at most `mostFields`).
template <typename Unit, typename FindDelimiter, typename OnField>
std::size_t splitQuoted(std::basic_string_view<Unit> line, std::basic_string_view<Unit> delimiter,
                        const FindDelimiter& findDelimiter, Unit* room, std::size_t gap, std::size_t mostFields,
                        const OnField& onField) {
    constexpr Unit kQuote = static_cast<Unit>('"');
    constexpr std::size_t npos = std::basic_string_view<Unit>::npos;
    const std::size_t size = line.size();
    Unit* out = room;
    const auto copy = [&](std::size_t from, std::size_t to) {
        std::copy(line.data() + from, line.data() + to, out);
        out += to - from;
    };
    std::size_t count = 0;
    for (std::size_t i = 0; count < mostFields;) {
        Unit* const begin = out;
        bool last = false;
        if (i < size && line[i] == kQuote) {
            // From `from` on the text is copied as it stands up to the next
            // pair of quote marks or the closing one.
            std::size_t from = i + 1;
            for (std::size_t at = from;;) {
                const std::size_t quote = line.find(kQuote, at);
                if (quote == npos || quote + 1 == size) {
                    // Closed by the end of the record, or never closed.
                    copy(from, quote == npos ? size : quote);
                    last = true;
                    break;
                }
                if (line[quote + 1] == kQuote) {
                    copy(from, quote + 1);
                    from = at = quote + 2;
                } else if (line.substr(quote + 1).starts_with(delimiter)) {
                    copy(from, quote);
                    i = quote + 1 + delimiter.size();
                    break;
                } else {
                    at = quote + 1;  // a quote mark on its own is text
                }
            }
        } else {
            const std::size_t at = findDelimiter(i);
            copy(i, at == npos ? size : at);
            last = at == npos;
            if (!last) i = at + delimiter.size();
        }
        onField(begin, static_cast<std::size_t>(out - begin));
        ++count;
        if (last) break;
        out += gap;
    }
    return count;
}

// splitQuoted on CP932 bytes at one byte, the quote marks and delimiters
// found 64 bytes a step and only those visited that the field needs (in
// quotes the quote marks, else the delimiters); each field's text is copied
// in one move where it is short, as nearly all are: `room` has 16 bytes to
// spare for that.
template <typename OnField>
std::size_t splitQuotedBytes(std::string_view line, char delimiter, char* room, std::size_t mostFields,
                             const OnField& onField) {
    const char* const data = line.data();
    const std::size_t size = line.size();
    char* out = room;
    const auto copy = [&](std::size_t from, std::size_t to) {
        if (to - from <= 16 && from + 16 <= size)
            std::memcpy(out, data + from, 16);
        else
            std::memcpy(out, data + from, to - from);
        out += to - from;
    };
    std::size_t count = 0;
    char* begin = out;
    std::size_t from = 0;  // where the text of the field not yet copied starts
    bool quoted = false;
    // Starts the field at i; returns where its scan starts.
    const auto startField = [&](std::size_t i) {
        begin = out;
        quoted = i < size && data[i] == '"';
        from = quoted ? i + 1 : i;
        return from;
    };
    // Ends the field, its text copied up to `to`; false when it was the last wanted.
    const auto endField = [&](std::size_t to) {
        copy(from, to);
        onField(begin, static_cast<std::size_t>(out - begin));
        ++out;
        return ++count < mostFields;
    };
    std::size_t i = startField(0);
    std::size_t base = 0;  // the masks stand for [base, base + stepBytes)
    std::size_t stepBytes = 0;
    text::ByteMasks masks{0, 0, 0};
    for (;;) {
        if (i >= base + stepBytes) {
            if (i >= size) {
                endField(size);  // the end of the record closes any field
                return count;
            }
            base = i;
            stepBytes = std::min<std::size_t>(64, size - i);
            masks = text::byteMasks(data + i, stepBytes, '"', delimiter, delimiter);
        }
        const std::uint64_t events = (quoted ? masks.a : masks.b) & (~std::uint64_t{0} << (i - base));
        if (events == 0) {
            i = base + stepBytes;
            continue;
        }
        const std::size_t p = base + static_cast<unsigned>(std::countr_zero(events));
        if (!quoted) {
            if (!endField(p)) return count;
            i = startField(p + 1);
        } else if (p + 1 == size) {
            endField(p);  // closed by the end of the record
            return count;
        } else if (data[p + 1] == '"') {
            copy(from, p + 1);
            from = i = p + 2;
        } else if (data[p + 1] == delimiter) {
            if (!endField(p)) return count;
            i = startField(p + 2);
        } else {
            i = p + 1;  // a quote mark on its own is text
        }
    }
}

}  // namespace

// A private shortcut of the quoted split for the form that systems which
// quote write: every quote mark the first or the last byte of a field that
// begins and ends with one. The line is split at every delimiter as if it
// had no quote marks; when the quote marks of the fields kept are exactly
// two for each field so enclosed, no field holds a delimiter, a line break
// or a doubled quote mark, and the fields are those of the split without
// their enclosing quote marks. Otherwise nothing is written and the quoted
// split must do. Tests and the fuzz target compare the two on every line.
bool splitEnclosedFields(std::string_view line, char delimiter, Cp932Fields& fields, std::size_t mostFields) {
    std::vector<std::uintptr_t>& raw = fields.rawEnds_;
    const std::size_t count = cp932FieldEnds(line, delimiter, raw, mostFields);
    const std::uintptr_t origin = reinterpret_cast<std::uintptr_t>(line.data());
    const auto covered = static_cast<std::size_t>(raw[count] - origin);  // the bytes of the fields kept
    if (fields.unquoted_.size() < line.size() + 17) fields.unquoted_.resize(line.size() + 17);
    std::vector<std::uintptr_t>& ends = fields.ends_;
    if (ends.size() < count + 1) ends.resize(std::max(count + 1, 2 * kStepUnits));
    char* out = fields.unquoted_.data();
    std::uintptr_t* end = ends.data();
    *end++ = reinterpret_cast<std::uintptr_t>(out) - 1;
    const std::uintptr_t lineEnd = origin + line.size();
    std::size_t enclosing = 0;
    for (const std::uintptr_t* e = raw.data(); e != raw.data() + count; ++e) {
        std::uintptr_t begin = e[0] + 1;
        auto size = static_cast<std::size_t>(e[1] - begin);
        const char* const bytes = reinterpret_cast<const char*>(begin);
        if (size >= 2 && bytes[0] == '"' && bytes[size - 1] == '"') {
            ++begin;
            size -= 2;
            enclosing += 2;
        }
        // Short texts, nearly all, in one move; `room` has 16 bytes to spare.
        if (size <= 16 && begin + 16 <= lineEnd)
            std::memcpy(out, reinterpret_cast<const char*>(begin), 16);
        else
            std::memcpy(out, reinterpret_cast<const char*>(begin), size);
        out += size;
        *end++ = reinterpret_cast<std::uintptr_t>(out++);
    }
    if (text::countBytes(line.data(), covered, '"') != enclosing) return false;
    fields.count_ = count;
    return true;
}

void splitFieldsInto(std::u16string_view line, std::u16string_view delimiter, TextFields& fields,
                     std::size_t mostFields) {
    if (delimiter.empty()) delimiter = u",";
    std::vector<std::u16string_view>& room = fields.fields_;
    if (mostFields == 0) {
        fields.count_ = 0;
        return;
    }
    if (delimiter.size() > 1) fields.search_.prepare(delimiter);
    const auto findDelimiter = [&](std::size_t from) {
        return delimiter.size() == 1 ? line.find(delimiter[0], from) : fields.search_.find(line, from);
    };
    if (!quotesOpenFields(delimiter) || line.find(u'"') == std::u16string_view::npos) {
        if (delimiter.size() == 1) {
            fields.count_ = splitAtUnit<char16_t>(line, delimiter[0], room, mostFields);
            return;
        }
        std::size_t count = 0;
        std::size_t start = 0;
        for (std::size_t at = findDelimiter(0); count < mostFields; at = findDelimiter(start)) {
            if (room.size() == count) room.resize(std::max<std::size_t>(2 * count, 16));
            room[count++] = line.substr(start, at == std::u16string_view::npos ? at : at - start);
            if (at == std::u16string_view::npos) break;
            start = at + delimiter.size();
        }
        fields.count_ = count;
        return;
    }
    if (fields.unquoted_.size() < line.size() + 1) fields.unquoted_.resize(line.size() + 1);
    std::size_t count = 0;
    fields.count_ = splitQuoted<char16_t>(line, delimiter, findDelimiter, fields.unquoted_.data(), delimiter.size(),
                                          mostFields, [&](const char16_t* begin, std::size_t size) {
                                              if (room.size() == count)
                                                  room.resize(std::max<std::size_t>(2 * count, 16));
                                              room[count++] = std::u16string_view(begin, size);
                                          });
}

std::optional<char> cp932DelimiterByte(std::u16string_view delimiter) {
    if (delimiter.empty()) return ',';
    // Below 40 no byte is ever the second byte of a character.
    if (delimiter.size() != 1 || delimiter[0] >= 0x40) return std::nullopt;
    return static_cast<char>(delimiter[0]);
}

void splitCp932FieldsInto(std::string_view line, char delimiter, Cp932Fields& fields, std::size_t mostFields) {
    if (mostFields == 0) {
        fields.count_ = 0;
        return;
    }
    if (delimiter == '"' || line.find('"') == std::string_view::npos) {
        fields.count_ = cp932FieldEnds(line, delimiter, fields.ends_, mostFields);
        return;
    }
    if (splitEnclosedFields(line, delimiter, fields, mostFields)) return;
    if (fields.unquoted_.size() < line.size() + 17) fields.unquoted_.resize(line.size() + 17);
    char* const room = fields.unquoted_.data();
    std::vector<std::uintptr_t>& ends = fields.ends_;
    if (ends.size() < 2 * kStepUnits) ends.resize(2 * kStepUnits);
    ends[0] = reinterpret_cast<std::uintptr_t>(room) - 1;
    std::size_t count = 0;
    fields.count_ = splitQuotedBytes(line, delimiter, room, mostFields, [&](const char* begin, std::size_t size) {
        if (ends.size() < count + 2) ends.resize(2 * ends.size());
        ends[++count] = reinterpret_cast<std::uintptr_t>(begin + size);
    });
}

void splitUnquotedCp932FieldsInto(std::string_view line, char delimiter, Cp932Fields& fields, std::size_t mostFields) {
    fields.count_ = mostFields == 0 ? 0 : cp932FieldEnds(line, delimiter, fields.ends_, mostFields);
}

Cp932FieldSpan padCp932Fields(Cp932FieldSpan fields, std::size_t count, Cp932Fields& into) {
    std::size_t bytes = count;
    for (std::size_t i = 0; i < fields.size(); ++i) bytes += fields[i].size();
    if (into.unquoted_.size() < bytes) into.unquoted_.resize(bytes);
    if (into.ends_.size() < count + 1) into.ends_.resize(count + 1);
    char* out = into.unquoted_.data();
    into.ends_[0] = reinterpret_cast<std::uintptr_t>(out) - 1;
    for (std::size_t i = 0; i < count; ++i) {
        if (i < fields.size()) {
            const std::string_view field = fields[i];
            std::copy(field.begin(), field.end(), out);
            out += field.size();
        }
        into.ends_[i + 1] = reinterpret_cast<std::uintptr_t>(out++);
    }
    into.count_ = count;
    return into.view();
}

TextFields splitFields(std::u16string_view line, std::u16string_view delimiter) {
    TextFields fields;
    splitFieldsInto(line, delimiter, fields);
    return fields;
}

}  // namespace pelka
