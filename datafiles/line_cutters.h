// SPDX-License-Identifier: MIT
#pragma once
// Cutting the decoded text or the CP932 bytes of a data file, arriving in
// blocks, into records. Where no quote mark can matter (the text so far
// holds none, and no quoted field is open), a line end ends a record and the
// cutters search only for line ends; elsewhere RecordScanner follows the
// rule of quoted fields unit by unit. Internal to the data file reader.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "datafiles/data_file_reader.h"
#include "datafiles/file_form.h"
#include "datafiles/record_scanner.h"
#include "text/cp932.h"
#include "text/kernels/find_either.h"
#include "text/kernels/line_feeds.h"
#include "text/utf8_decoder.h"

namespace pelka::line_cutting {

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';
constexpr char16_t kByteOrderMark = u'\uFEFF';
// A run of CP932 lines is delivered at once, up to this many.
inline constexpr std::size_t kRunLines = kCp932LineRun;

using text::findEither;

// Calls atLineEnd(lf) with the offset of the LF of each CR LF (with
// kCrLfOnly) or of each LF in `bytes` that lies at or after `from`, in
// order; with kCrLfOnly `from` is at least 1, so that every LF has a byte
// before it. Lines are a few hundred bytes long, so the search looks at 64
// bytes a step (text::lineFeedsInStep) and then only at the LFs it found;
// the bytes after the last whole step are searched by the library's byte
// search.
template <bool kCrLfOnly, typename AtLineEnd>
void forEachLineEnd(std::string_view bytes, std::size_t from, AtLineEnd&& atLineEnd) {
    const char* const data = bytes.data();
    std::size_t at = from;
    const auto atLineEndsInStep = [&](std::size_t step) {
        for (std::uint64_t lfs = text::lineFeedsInStep(data + step); lfs != 0; lfs &= lfs - 1) {
            const std::size_t lf = step + static_cast<unsigned>(std::countr_zero(lfs));
            if (!kCrLfOnly || data[lf - 1] == '\r') atLineEnd(lf);
        }
    };
    // Two steps a turn, which halves what the loop itself costs a step.
    for (const std::size_t pairs = from + (bytes.size() - from) / 128 * 128; at != pairs; at += 128) {
        atLineEndsInStep(at);
        atLineEndsInStep(at + 64);
    }
    if (bytes.size() - at >= 64) {
        atLineEndsInStep(at);
        at += 64;
    }
    for (std::size_t lf = bytes.find('\n', at); lf != std::string_view::npos; lf = bytes.find('\n', lf + 1)) {
        if (!kCrLfOnly || data[lf - 1] == '\r') atLineEnd(lf);
    }
}

// The offset of the LF of the first CR LF (with kCrLfOnly) or LF in
// `bytes` that lies at or after `from` (with kCrLfOnly at least 1), or npos.
template <bool kCrLfOnly>
std::size_t firstLineEnd(std::string_view bytes, std::size_t from) {
    for (std::size_t lf = bytes.find('\n', from); lf != std::string_view::npos; lf = bytes.find('\n', lf + 1)) {
        if (!kCrLfOnly || bytes[lf - 1] == '\r') return lf;
    }
    return std::string_view::npos;
}

// The record ends that a file's form gives outside quotes.
inline RecordEnds recordEndsOf(const FileForm& form) {
    if (form.encoding == FileEncoding::utf16le) return RecordEnds::any;
    return form.lineEnds == LineEnds::lf ? RecordEnds::lf : RecordEnds::crlf;
}

// Turns a byte stream that arrives in blocks of any size into records of
// text. Decoded text waits in `text_` only until its record is complete, so
// memory holds at most one block's worth of text beyond the current record.
// `Deliver` is called with each record directly, without a std::function
// between.
template <typename Deliver>
class LineCutter {
public:
    // Only the first piece of a file starts it, and every piece but the last
    // ends right after a line end, with no line after it.
    LineCutter(const FileForm& form, const Deliver& onLine, bool startsFile = true, bool endsFile = true)
        : encoding_(form.encoding),
          ends_(recordEndsOf(form)),
          quoting_(quotesOpenFields(form.delimiter)),
          scanner_(form.delimiter, ends_),
          onLine_(onLine),
          atFileStart_(startsFile && form.markBytes == 0),
          endsFile_(endsFile) {}

    void feed(std::string_view bytes) {
        switch (encoding_) {
            case FileEncoding::utf16le: appendUtf16(bytes); break;
            case FileEncoding::utf8: utf8_.decode(bytes, text_); break;
            default: cp932_.decode(bytes, text_); break;
        }
        cut(false);
    }

    void finish() {
        if (encoding_ == FileEncoding::utf8) utf8_.finish(text_);
        if (encoding_ == FileEncoding::cp932) cp932_.finish(text_);
        cut(true);
        const std::u16string_view rest = std::u16string_view(text_).substr(lineStart_);
        if (ends_ == RecordEnds::any) {
            if (!rest.empty()) onLine_(rest);
        } else if (endsFile_) {
            onLine_(rest);  // always a last line, even empty
        }
        clean_ = rest.empty() && !scanner_.inQuotes();
    }

    // Whether the piece ended where a record ends: known after finish().
    bool endedCleanly() const { return clean_; }

private:
    void cut(bool atEnd) {
        if (!slow_ && quoting_ && findEither(text_, scanned_, u'"', u'"') < text_.size()) slow_ = true;
        if (slow_) {
            statePos_ =
                scanner_.scan(text_.data(), statePos_, text_.size(), atEnd, [&](std::size_t textEnd, std::size_t next) {
                    onLine_(std::u16string_view(text_).substr(lineStart_, textEnd - lineStart_));
                    lineStart_ = next;
                });
            scanned_ = statePos_;
            slow_ = scanner_.inQuotes();
        } else {
            const std::size_t before = lineStart_;
            switch (ends_) {
                case RecordEnds::crlf: cutAtLf<true>(); break;
                case RecordEnds::lf: cutAtLf<false>(); break;
                case RecordEnds::any: cutAtAnyLineEnd(atEnd); break;
            }
            if (lineStart_ != before) {
                statePos_ = lineStart_;
                scanner_.reset();
            }
        }
        compact();
    }

    // With kCrLfOnly only CR LF ends a line, and a lone CR or LF is text; else
    // every LF does, a CR before it dropped. A CR that ends one block is
    // found with its LF at the start of the next, since the search looks back
    // one unit from each LF.
    template <bool kCrLfOnly>
    void cutAtLf() {
        const std::u16string_view text(text_);
        for (std::size_t lf = findEither(text, scanned_, kLf, kLf); lf < text.size();
             lf = findEither(text, lf + 1, kLf, kLf)) {
            const bool afterCr = lf > lineStart_ && text[lf - 1] == kCr;
            if (kCrLfOnly && !afterCr) continue;
            const std::size_t end = afterCr ? lf - 1 : lf;
            onLine_(text.substr(lineStart_, end - lineStart_));
            lineStart_ = lf + 1;
        }
        scanned_ = text.size();
    }

    // LF, CR LF and a lone CR each end a line. A CR at the very end of the
    // text so far waits for the next block to tell whether an LF follows.
    void cutAtAnyLineEnd(bool atEnd) {
        const std::u16string_view text(text_);
        std::size_t i = scanned_;
        for (; (i = findEither(text, i, kLf, kCr)) < text.size(); ++i) {
            const char16_t c = text[i];
            if (c == kCr && i + 1 == text.size() && !atEnd) break;
            onLine_(text.substr(lineStart_, i - lineStart_));
            if (c == kCr && i + 1 < text.size() && text[i + 1] == kLf) ++i;
            lineStart_ = i + 1;
        }
        scanned_ = i;
    }

    void appendUtf16(std::string_view bytes) {
        if (bytes.empty()) return;
        if (hasOddByte_) {
            text_.push_back(unitOf(oddByte_, bytes[0]));
            hasOddByte_ = false;
            bytes.remove_prefix(1);
        }
        const std::size_t units = bytes.size() / 2;
        const std::size_t old = text_.size();
        text_.resize(old + units);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(text_.data() + old, bytes.data(), units * 2);
        } else {
            for (std::size_t k = 0; k < units; ++k) text_[old + k] = unitOf(bytes[2 * k], bytes[2 * k + 1]);
        }
        if (bytes.size() % 2 != 0) {
            oddByte_ = bytes.back();
            hasOddByte_ = true;
        }
        dropLeadingByteOrderMark();
    }

    static char16_t unitOf(char low, char high) {
        return static_cast<char16_t>(static_cast<unsigned char>(low) | (static_cast<unsigned char>(high) << 8));
    }

    // A UTF-16 file read without a mark in its form still loses a U+FEFF
    // that starts it.
    void dropLeadingByteOrderMark() {
        if (!atFileStart_ || text_.empty()) return;
        atFileStart_ = false;
        if (text_.front() == kByteOrderMark) text_.erase(0, 1);
    }

    // Drops the lines already delivered. What moves is only the unfinished
    // tail, which lies within the latest block unless no line ended in it,
    // and then nothing moves at all.
    void compact() {
        if (lineStart_ == 0) return;
        text_.erase(0, lineStart_);
        scanned_ -= lineStart_;
        statePos_ -= lineStart_;
        lineStart_ = 0;
    }

    FileEncoding encoding_;
    RecordEnds ends_;
    bool quoting_;
    RecordScanner<char16_t> scanner_;
    Deliver onLine_;
    text::Cp932Decoder cp932_;
    text::Utf8Decoder utf8_;
    std::u16string text_;
    std::size_t lineStart_ = 0;  // start of the line not yet delivered
    std::size_t scanned_ = 0;    // text before this has been searched for line ends (and quote marks)
    std::size_t statePos_ = 0;   // where the scanner's state stands; no quote mark lies between it and scanned_
    bool slow_ = false;          // the scanner cuts the records
    char oddByte_ = 0;
    bool hasOddByte_ = false;
    bool atFileStart_;
    bool endsFile_;
    bool clean_ = true;
};

// The CP932 lines of a byte stream that arrives in blocks of any size, left
// undecoded. A CR LF or LF in CP932 bytes is always one in the text too, and
// so is a quote mark, since none of them is ever part of a two-byte
// character, so the lines are the bytes of exactly the lines LineCutter
// gives. A line within one block is delivered where it lies; only a line
// across blocks is copied together, and so are the lines of a block that
// holds a quote mark, which the scanner cuts. `Deliver` takes the lines in
// runs (a span of them) with whether they hold no quote mark: those of one
// block go at once, and a line across blocks, always a block's first, alone
// before them.
template <typename Deliver>
class Cp932LineCutter {
public:
    Cp932LineCutter(const FileForm& form, const Deliver& onLines, bool endsFile)
        : crlfOnly_(form.lineEnds != LineEnds::lf),
          quoting_(quotesOpenFields(form.delimiter)),
          scanner_(form.delimiter, crlfOnly_ ? RecordEnds::crlf : RecordEnds::lf),
          onLines_(onLines),
          run_(std::make_unique_for_overwrite<std::string_view[]>(kRunLines)),
          endsFile_(endsFile) {}

    void feed(std::string_view bytes) {
        if (bytes.empty()) return;
        if (!slow_ && quoting_ && std::memchr(bytes.data(), '"', bytes.size()) != nullptr) slow_ = true;
        if (slow_) return feedScanned(bytes, false);
        if (crlfOnly_ ? feedFast<true>(bytes) : feedFast<false>(bytes)) {
            statePos_ = 0;  // held_ now starts a record
            scanner_.reset();
        }
    }

    void finish() {
        if (slow_) feedScanned({}, true);
        if (endsFile_) deliverOne(held_);  // always a last line, even empty
        clean_ = held_.empty() && !scanner_.inQuotes();
    }

    // Whether the piece ended where a record ends: known after finish().
    bool endedCleanly() const { return clean_; }

private:
    // Cuts at line ends alone; returns whether a line ended in the block.
    template <bool kCrLfOnly>
    bool feedFast(std::string_view bytes) {
        std::size_t start = 0;  // of the line not yet delivered
        bool ended = false;
        if (!held_.empty()) {
            // A CR that ended the block before pairs with an LF first in this one.
            if (held_.back() == '\r' && bytes.front() == '\n') {
                held_.pop_back();
                start = 1;
            } else {
                const std::size_t lf = firstLineEnd<kCrLfOnly>(bytes, kCrLfOnly ? 1 : 0);
                if (lf == std::string_view::npos) {
                    held_.append(bytes);
                    return false;
                }
                const bool afterCr = lf > 0 && bytes[lf - 1] == '\r';
                held_.append(bytes.substr(0, afterCr ? lf - 1 : lf));
                start = lf + 1;
            }
            deliverHeld();
            ended = true;
        }
        // The lines from here on lie whole in the block. With kCrLfOnly an LF
        // first in the block ends no line of its own.
        std::string_view* out = run_.get();
        std::string_view* const runEnd = out + kRunLines;
        forEachLineEnd<kCrLfOnly>(bytes, kCrLfOnly ? std::max<std::size_t>(start, 1) : start, [&](std::size_t lf) {
            const bool afterCr = !kCrLfOnly && lf > start && bytes[lf - 1] == '\r';
            const std::size_t end = kCrLfOnly || afterCr ? lf - 1 : lf;
            *out++ = std::string_view(bytes.data() + start, end - start);
            start = lf + 1;
            if (out == runEnd) out = deliverRun(out);
        });
        ended = ended || out != run_.get() || start != 0;
        deliverRun(out);
        held_.append(bytes.substr(start));
        return ended;
    }

    // Cuts by the scanner: the block joins the held bytes, and the records
    // that end in them are delivered from there.
    void feedScanned(std::string_view bytes, bool atEnd) {
        held_.append(bytes);
        std::size_t start = 0;
        std::string_view* out = run_.get();
        std::string_view* const runEnd = out + kRunLines;
        statePos_ =
            scanner_.scan(held_.data(), statePos_, held_.size(), atEnd, [&](std::size_t textEnd, std::size_t next) {
                *out++ = std::string_view(held_.data() + start, textEnd - start);
                start = next;
                if (out == runEnd) out = deliverRun(out);
            });
        deliverRun(out);
        held_.erase(0, start);
        statePos_ -= start;
        slow_ = scanner_.inQuotes();
    }

    // A line across blocks has been searched for quote marks only where the
    // scanner cut it; whatever the flag, the split that a quote mark asks
    // for is the one that finds none where there is none.
    void deliverOne(std::string_view line) { onLines_(std::span<const std::string_view>(&line, 1), false); }
    void deliverHeld() {
        deliverOne(held_);
        held_.clear();
    }
    // Delivers the lines of the run before `end`; returns where the next
    // run starts.
    std::string_view* deliverRun(std::string_view* end) {
        if (end != run_.get()) onLines_(std::span<const std::string_view>(run_.get(), end), quoting_ && !slow_);
        return run_.get();
    }

    bool crlfOnly_;
    bool quoting_;
    RecordScanner<char> scanner_;
    Deliver onLines_;
    std::string held_;                         // the start of a line that goes on in the next block
    std::unique_ptr<std::string_view[]> run_;  // room for the lines of a block not yet delivered
    std::size_t statePos_ = 0;                 // in held_, where the scanner's state stands
    bool slow_ = false;                        // the scanner cuts the records
    bool endsFile_;
    bool clean_ = true;
};

}  // namespace pelka::line_cutting
