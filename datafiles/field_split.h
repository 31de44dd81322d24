// SPDX-License-Identifier: MIT
#pragma once
// Splitting one record of a data file into its fields. A field that begins
// with a quote mark (") runs to the closing quote mark that the delimiter or
// the end of the record follows; two quote marks within it stand for one,
// and delimiters and line breaks within it belong to it. A quote mark
// anywhere else is text. With a delimiter that holds a quote mark, quote
// marks are always text.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelka {

// Finds a text of several units in time linear in what it searches, however
// the text repeats itself (Knuth–Morris–Pratt): a delimiter of thousands of
// units over a line of millions costs no more than the line.
class UnitSearch {
public:
    // Searches for `needle` (not empty) from here on; the table is made
    // again only for another needle.
    void prepare(std::u16string_view needle);
    // The first occurrence in `text` at or after `from`, or npos.
    std::size_t find(std::u16string_view text, std::size_t from) const;
    // The units of the needle matched after `unit`, when `matched` of them
    // were matched before it: the search fed one unit at a time.
    std::size_t step(std::size_t matched, char16_t unit) const;
    std::u16string_view needle() const { return needle_; }

private:
    std::u16string needle_;
    std::vector<std::uint32_t> fallback_;  // the longest border of each prefix
};

// Whether quote marks can open a field under `delimiter`.
inline bool quotesOpenFields(std::u16string_view delimiter) {
    return delimiter.find(u'"') == std::u16string_view::npos;
}

// The fields of one split record of text. A field without quote marks, and
// every field of a record without one, is a view into the record; in a
// record that holds a quote mark the fields' texts are written end to end,
// a delimiter's length apart, into room kept from record to record, so
// that the fields of any record lie end to end as in a record without
// quotes. The views are valid until the next split and while the record
// lives.
class TextFields {
public:
    TextFields() = default;
    // Moved, the views still hold; a copy's would not.
    TextFields(TextFields&&) noexcept = default;
    TextFields& operator=(TextFields&&) noexcept = default;
    TextFields(const TextFields&) = delete;
    TextFields& operator=(const TextFields&) = delete;

    const std::u16string_view* begin() const { return fields_.data(); }
    const std::u16string_view* end() const { return fields_.data() + count_; }
    const std::u16string_view* data() const { return fields_.data(); }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::u16string_view operator[](std::size_t i) const { return fields_[i]; }
    std::span<const std::u16string_view> view() const { return {fields_.data(), count_}; }

private:
    friend void splitFieldsInto(std::u16string_view, std::u16string_view, TextFields&, std::size_t);
    std::vector<std::u16string_view> fields_;  // room, of which the first count_ are the fields
    std::size_t count_ = 0;
    std::vector<char16_t> unquoted_;  // the texts of a record with quote marks
    UnitSearch search_;               // a delimiter of several units
};

// Splits at every delimiter outside quotes (an empty delimiter means ","),
// keeping at most `mostFields` fields: those a full split gives first, so
// that a line of millions of delimiters costs no more than the columns its
// reader uses. k delimiters outside quotes give k + 1 fields; nothing is
// trimmed.
void splitFieldsInto(std::u16string_view line, std::u16string_view delimiter, TextFields& fields,
                     std::size_t mostFields = static_cast<std::size_t>(-1));
// The same, all of them, in fields of their own.
TextFields splitFields(std::u16string_view line, std::u16string_view delimiter = u",");

// The byte of a delimiter at which the CP932 bytes of a line split exactly
// where its text does: one unit below 40 (the comma, the tab), which never
// lies within a two-byte character. Nothing for any other delimiter.
std::optional<char> cp932DelimiterByte(std::u16string_view delimiter);

// The fields of one split CP932 line, made only as they are read: the split
// writes where each field ends, one address a field rather than a view,
// since a case line has some fifty fields and a reader uses about half of
// them. Small enough to pass by value.
class Cp932FieldSpan {
public:
    // `ends` holds count + 1 addresses, as integers: field i runs from one
    // past ends[i], its delimiter, up to ends[i + 1]; so ends[0] is the
    // address one before the line. Addresses rather than offsets spare each
    // read an addition.
    Cp932FieldSpan(const std::uintptr_t* ends, std::size_t count) : ends_(ends), count_(count) {}
    std::size_t size() const { return count_; }
    std::string_view operator[](std::size_t i) const {
        const std::uintptr_t begin = ends_[i] + 1;
        return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(ends_[i + 1] - begin)};
    }

private:
    const std::uintptr_t* ends_;
    std::size_t count_;
};

// Where splitCp932FieldsInto puts the fields of a line. The room is kept
// from line to line and never shrinks, so that no line pays for clearing it.
// The fields of a line with a quote mark, like those of TextFields, are
// written end to end, one byte apart, into room of their own.
class Cp932Fields {
public:
    Cp932FieldSpan view() const { return {ends_.data(), count_}; }
    std::size_t size() const { return count_; }

private:
    friend void splitCp932FieldsInto(std::string_view, char, Cp932Fields&, std::size_t);
    friend void splitUnquotedCp932FieldsInto(std::string_view, char, Cp932Fields&, std::size_t);
    friend Cp932FieldSpan padCp932Fields(Cp932FieldSpan, std::size_t, Cp932Fields&);
    friend bool splitEnclosedFields(std::string_view, char, Cp932Fields&, std::size_t);
    std::vector<std::uintptr_t> ends_;
    std::size_t count_ = 0;
    std::string unquoted_;
    std::vector<std::uintptr_t> rawEnds_;  // a line with quote marks split as if it had none
};
// splitFieldsInto on the CP932 bytes of a line, at such a byte: decoding
// each field gives the fields of the line's text.
void splitCp932FieldsInto(std::string_view line, char delimiter, Cp932Fields& fields,
                          std::size_t mostFields = static_cast<std::size_t>(-1));
// The same for a line known to hold no quote mark (as every line of a run
// that the reader says holds none): the split that such a line would take
// anyway, without the search for a quote mark.
void splitUnquotedCp932FieldsInto(std::string_view line, char delimiter, Cp932Fields& fields,
                                  std::size_t mostFields = static_cast<std::size_t>(-1));
// The fields of `fields` and after them empty ones up to `count` in all,
// written end to end into `into`: a short line read as if its missing
// fields were there.
Cp932FieldSpan padCp932Fields(Cp932FieldSpan fields, std::size_t count, Cp932Fields& into);

// Field i, or the empty text when the line has fewer fields.
inline std::u16string_view fieldOrEmpty(std::span<const std::u16string_view> fields, std::size_t i) {
    return i < fields.size() ? fields[i] : std::u16string_view();
}
inline std::u16string_view fieldOrEmpty(const TextFields& fields, std::size_t i) {
    return i < fields.size() ? fields[i] : std::u16string_view();
}
inline std::string_view fieldOrEmpty(std::span<const std::string_view> fields, std::size_t i) {
    return i < fields.size() ? fields[i] : std::string_view();
}
inline std::string_view fieldOrEmpty(Cp932FieldSpan fields, std::size_t i) {
    return i < fields.size() ? fields[i] : std::string_view();
}

}  // namespace pelka
