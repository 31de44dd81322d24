#include "datafiles/data_file_reader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "datafiles/parallel_pieces.h"
#include "fileio/input_file.h"
#include "fileio/system_error_text.h"
#include "text/cp932.h"
#include "text/simd.h"

namespace pelka {
namespace {

using OnLine = std::function<void(std::u16string_view)>;

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';
constexpr char16_t kByteOrderMark = u'\uFEFF';

enum class Encoding { cp932, utf16le, none };

// A value the window never offers, read from a settings file, reads no lines.
Encoding encodingOf(DataEncoding dataEncoding) {
    switch (dataEncoding) {
        case DataEncoding::cp932: return Encoding::cp932;
        case DataEncoding::utf16le: return Encoding::utf16le;
        case DataEncoding::utf8: break;  // read through a FileForm
    }
    return Encoding::none;
}

// The first unit at or after `from` (at most the size) that is `a` or `b`;
// the size when there is none. Eight units at a time, since line ends are
// a few hundred units apart.
std::size_t findEither(std::u16string_view text, std::size_t from, char16_t a, char16_t b) {
    const char16_t* const data = text.data();
    const std::size_t size = text.size();
    std::size_t i = from;
#if PELKA_SSE2
    const __m128i wantedA = _mm_set1_epi16(static_cast<short>(a));
    const __m128i wantedB = _mm_set1_epi16(static_cast<short>(b));
    for (; size - i >= 8; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi16(units, wantedA), _mm_cmpeq_epi16(units, wantedB));
        if (const auto found = static_cast<unsigned>(_mm_movemask_epi8(hits)); found != 0)
            return i + static_cast<std::size_t>(std::countr_zero(found)) / 2;
    }
#endif
    for (; i < size; ++i) {
        if (data[i] == a || data[i] == b) return i;
    }
    return size;
}

// Turns a byte stream that arrives in blocks of any size into lines. Decoded
// text waits in `text_` only until its line is complete, so memory holds at
// most one block's worth of text beyond the current line. `Deliver` is
// called with each line directly, without a std::function between.
template <typename Deliver>
class LineCutter {
public:
    // Only the first piece of a file starts it, and every piece but the last
    // ends right after a line end, with no line after it.
    LineCutter(Encoding encoding, const Deliver& onLine, bool startsFile = true, bool endsFile = true)
        : utf16_(encoding == Encoding::utf16le), onLine_(onLine), atFileStart_(startsFile), endsFile_(endsFile) {}

    void feed(std::string_view bytes) {
        if (utf16_) {
            appendUtf16(bytes);
            cutAtAnyLineEnd(false);
        } else {
            decoder_.decode(bytes, text_);
            cutAtCrLf();
        }
    }

    void finish() {
        if (utf16_) {
            cutAtAnyLineEnd(true);
            if (lineStart_ < text_.size()) onLine_(std::u16string_view(text_).substr(lineStart_));
        } else {
            decoder_.finish(text_);
            cutAtCrLf();
            if (endsFile_) onLine_(std::u16string_view(text_).substr(lineStart_));  // always a last line, even empty
        }
    }

private:
    // Only CR LF ends a line; a lone CR or LF is text. A CR that ends one
    // block is found with its LF at the start of the next, since the search
    // looks back one unit from each LF.
    void cutAtCrLf() {
        const std::u16string_view text(text_);
        for (std::size_t lf = findEither(text, scanned_, kLf, kLf); lf < text.size();
             lf = findEither(text, lf + 1, kLf, kLf)) {
            if (lf > lineStart_ && text[lf - 1] == kCr) {
                onLine_(text.substr(lineStart_, lf - 1 - lineStart_));
                lineStart_ = lf + 1;
            }
        }
        scanned_ = text.size();
        compact();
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
        compact();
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
        lineStart_ = 0;
    }

    bool utf16_;  // else CP932
    Deliver onLine_;
    text::Cp932Decoder decoder_;
    std::u16string text_;
    std::size_t lineStart_ = 0;  // start of the line not yet delivered
    std::size_t scanned_ = 0;    // text before this has been searched for line ends
    char oddByte_ = 0;
    bool hasOddByte_ = false;
    bool atFileStart_;
    bool endsFile_;
};

#if PELKA_SSE2
// Which of the 64 bytes at p are LF, one bit each, lowest first. Most steps
// of a case file hold none, so one test of all four compares comes first.
std::uint64_t lineFeedsInStep(const char* p) {
    const __m128i lf = _mm_set1_epi8('\n');
    const auto hitsAt = [&](std::size_t at) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), lf);
    };
    const __m128i a = hitsAt(0), b = hitsAt(16), c = hitsAt(32), d = hitsAt(48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) return 0;
    const auto bits = [](__m128i hits) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(hits)));
    };
    return bits(a) | bits(b) << 16 | bits(c) << 32 | bits(d) << 48;
}
#endif

// Calls atLineEnd(lf) with the offset of the LF of each CR LF in `bytes`
// whose LF lies at or after `from`, in order; `from` is at least 1, so that
// every LF has a byte before it. Lines are a few hundred bytes long, so the
// search looks at 64 bytes a step and then only at the LFs it found; the
// bytes after the last whole step, and every byte where SSE2 is not built,
// are searched by the library's byte search.
template <typename AtLineEnd>
void forEachCrLf(std::string_view bytes, std::size_t from, AtLineEnd&& atLineEnd) {
    const char* const data = bytes.data();
    std::size_t at = from;
#if PELKA_SSE2
    const auto atLineEndsInStep = [&](std::size_t step) {
        for (std::uint64_t lfs = lineFeedsInStep(data + step); lfs != 0; lfs &= lfs - 1) {
            const std::size_t lf = step + static_cast<unsigned>(std::countr_zero(lfs));
            if (data[lf - 1] == '\r') atLineEnd(lf);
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
#endif
    for (std::size_t lf = bytes.find('\n', at); lf != std::string_view::npos; lf = bytes.find('\n', lf + 1)) {
        if (data[lf - 1] == '\r') atLineEnd(lf);
    }
}

// The offset of the LF of the first CR LF in `bytes` whose LF lies at or
// after `from` (at least 1), or npos.
std::size_t firstCrLf(std::string_view bytes, std::size_t from) {
    for (std::size_t lf = bytes.find('\n', from); lf != std::string_view::npos; lf = bytes.find('\n', lf + 1)) {
        if (bytes[lf - 1] == '\r') return lf;
    }
    return std::string_view::npos;
}

// The CP932 lines of a byte stream that arrives in blocks of any size, left
// undecoded. A CR LF in CP932 bytes is always one in the text too, since
// neither byte is ever part of a two-byte character, so the lines are the
// bytes of exactly the lines LineCutter gives. A line within one block is
// delivered where it lies; only a line across blocks is copied together.
// `Deliver` takes the lines in runs (a span of them): those of one block
// go at once, and a line across blocks, always a block's first, alone
// before them.
template <typename Deliver>
class Cp932LineCutter {
public:
    Cp932LineCutter(const Deliver& onLines, bool endsFile)
        : onLines_(onLines),
          run_(std::make_unique_for_overwrite<std::string_view[]>(kCp932LineRun)),
          endsFile_(endsFile) {}

    void feed(std::string_view bytes) {
        if (bytes.empty()) return;
        std::size_t start = 0;  // of the line not yet delivered
        if (!held_.empty()) {
            // A CR that ended the block before pairs with an LF first in this one.
            if (held_.back() == '\r' && bytes.front() == '\n') {
                held_.pop_back();
                start = 1;
            } else {
                const std::size_t lf = firstCrLf(bytes, 1);
                if (lf == std::string_view::npos) {
                    held_.append(bytes);
                    return;
                }
                held_.append(bytes.substr(0, lf - 1));
                start = lf + 1;
            }
            deliverHeld();
        }
        // The lines from here on lie whole in the block. An LF first in the
        // block ends no line of its own.
        std::string_view* out = run_.get();
        std::string_view* const runEnd = out + kCp932LineRun;
        forEachCrLf(bytes, std::max<std::size_t>(start, 1), [&](std::size_t lf) {
            *out++ = std::string_view(bytes.data() + start, lf - 1 - start);
            start = lf + 1;
            if (out == runEnd) out = deliverRun(out);
        });
        deliverRun(out);
        held_.append(bytes.substr(start));
    }

    void finish() {
        if (endsFile_) deliverOne(held_);  // always a last line, even empty
    }

private:
    void deliverOne(std::string_view line) { onLines_(std::span<const std::string_view>(&line, 1)); }
    void deliverHeld() {
        deliverOne(held_);
        held_.clear();
    }
    // Delivers the lines of the run before `end`; returns where the next
    // run starts.
    std::string_view* deliverRun(std::string_view* end) {
        if (end != run_.get()) onLines_(std::span<const std::string_view>(run_.get(), end));
        return run_.get();
    }

    Deliver onLines_;
    std::string held_;                         // the start of a line that goes on in the next block
    std::unique_ptr<std::string_view[]> run_;  // room for the lines of a block not yet delivered
    bool endsFile_;
};

using fileio::InputFile;

}  // namespace

namespace {

struct Piece {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;  // the last piece reads on to the end of the file, wherever that turns out to be
};

// The offset just past the first line end at or after `from`, or nothing.
// A CR LF in CP932 bytes is always one in the text, since neither byte can
// be the second byte of a character; UTF-16 pieces are cut after an LF unit.
std::optional<std::uint64_t> nextLineEnd(const InputFile& file, Encoding encoding, std::uint64_t from) {
    const bool utf16 = encoding == Encoding::utf16le;
    if (utf16) from += from % 2;
    std::string window(std::size_t{64} << 10, '\0');
    for (;;) {
        const long long n = file.readAt(from, window.data(), window.size());
        if (n <= 0) return std::nullopt;
        const std::string_view bytes(window.data(), static_cast<std::size_t>(n));
        if (utf16) {
            for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
                if (bytes[k] == '\n' && bytes[k + 1] == '\0') return from + k + 2;
            }
            from += bytes.size() - bytes.size() % 2;
        } else {
            if (const std::size_t at = bytes.find("\r\n"); at != std::string_view::npos) return from + at + 2;
            from += bytes.size() - 1;  // a CR at the window's end is searched again with the next window
        }
        if (bytes.size() < 2) return std::nullopt;
    }
}

// Cuts the file into at most `pieces` pieces of at least `minPieceBytes`,
// each starting at a line start.
std::vector<Piece> piecesOf(const InputFile& file, Encoding encoding, std::size_t pieces, std::size_t minPieceBytes) {
    const std::uint64_t size = file.size();
    const std::uint64_t most = std::max<std::uint64_t>(1, size / std::max<std::size_t>(minPieceBytes, 1));
    const std::uint64_t count = std::clamp<std::uint64_t>(pieces, 1, most);
    std::vector<Piece> cut{{0, size}};
    for (std::uint64_t k = 1; k < count; ++k) {
        const std::uint64_t target = std::max(size / count * k, cut.back().begin + 1);
        const std::optional<std::uint64_t> at = nextLineEnd(file, encoding, target);
        if (!at || *at >= size) break;
        cut.back().end = *at;
        cut.push_back({*at, size});
    }
    return cut;
}

template <typename Cutter>
void feedInBlocks(std::string_view bytes, std::size_t blockBytes, Cutter& cutter) {
    blockBytes = std::max<std::size_t>(blockBytes, 1);
    for (std::size_t at = 0; at < bytes.size(); at += blockBytes) cutter.feed(bytes.substr(at, blockBytes));
    cutter.finish();
}

// Feeds the bytes of one piece to `cutter` block by block.
template <typename Cutter>
LineReadResult readPiece(const InputFile& file, const Piece& piece, bool last, Cutter& cutter) {
    // Left uncleared: only what a read fills is looked at.
    const auto block = std::make_unique_for_overwrite<char[]>(kDataFileBlockBytes);
    for (std::uint64_t at = piece.begin; last || at < piece.end;) {
        const std::size_t wanted =
            last ? kDataFileBlockBytes
                 : static_cast<std::size_t>(std::min<std::uint64_t>(kDataFileBlockBytes, piece.end - at));
        const long long n = file.readAt(at, block.get(), wanted);
        if (n < 0)
            return {LineReadStatus::readError, "読み込みに失敗しました（" + fileio::systemErrorText(errno) + "）"};
        if (n == 0) {
            // the file shrank under a piece after it
            if (!last) return {LineReadStatus::readError, std::string(fileio::kChangedWhileReading)};
            break;
        }
        cutter.feed(std::string_view(block.get(), static_cast<std::size_t>(n)));
        at += static_cast<std::uint64_t>(n);
    }
    cutter.finish();
    return {};
}

// Reads the file in up to `pieces` pieces side by side; makeCutter(k) gives
// the cutter of piece k.
template <typename MakeCutter>
LineReadResult readInPieces(const std::filesystem::path& path, Encoding encoding, std::size_t pieces,
                            std::size_t minPieceBytes, const MakeCutter& makeCutter) {
    const InputFile file(path);
    if (!file.isOpen()) return {LineReadStatus::cannotOpen, file.error()};
    if (encoding == Encoding::none) return {};

    const std::vector<Piece> cut = piecesOf(file, encoding, pieces, minPieceBytes);
    const std::size_t count = cut.size();
    std::vector<LineReadResult> results(count);
    runPieces(count, [&](std::size_t k) {
        auto cutter = makeCutter(k, k == 0, k + 1 == count);
        results[k] = readPiece(file, cut[k], k + 1 == count, cutter);
    });
    // A file cut short or rewritten during the read would otherwise yield
    // fewer or mixed lines with no sign of it.
    if (!file.unchangedSinceOpen()) return {LineReadStatus::readError, std::string(fileio::kChangedWhileReading)};
    for (LineReadResult& r : results) {
        if (!r.ok()) return std::move(r);
    }
    return {};
}

}  // namespace

LineReadResult forEachLine(const std::filesystem::path& path, DataEncoding dataEncoding, const OnLine& onLine) {
    return forEachLineInPieces(path, dataEncoding, 1, [&](std::size_t, std::u16string_view line) { onLine(line); });
}

LineReadResult forEachLineInPieces(const std::filesystem::path& path, DataEncoding dataEncoding, std::size_t pieces,
                                   const OnPieceLine& onLine, std::size_t minPieceBytes) {
    const Encoding encoding = encodingOf(dataEncoding);
    return readInPieces(path, encoding, pieces, minPieceBytes, [&](std::size_t k, bool first, bool last) {
        const auto onPieceLine = [&onLine, k](std::u16string_view line) { onLine(k, line); };
        return LineCutter(encoding, onPieceLine, first, last);
    });
}

LineReadResult forEachCp932LineInPieces(const std::filesystem::path& path, std::size_t pieces,
                                        const OnPieceBytesLines& onLines, std::size_t minPieceBytes) {
    return readInPieces(path, Encoding::cp932, pieces, minPieceBytes, [&](std::size_t k, bool, bool last) {
        const auto onPieceLines = [&onLines, k](std::span<const std::string_view> lines) { onLines(k, lines); };
        return Cp932LineCutter(onPieceLines, last);
    });
}

void forEachLineOfBytes(std::string_view bytes, DataEncoding dataEncoding, const OnLine& onLine,
                        std::size_t blockBytes) {
    const Encoding encoding = encodingOf(dataEncoding);
    if (encoding == Encoding::none) return;
    LineCutter cutter(encoding, onLine);
    feedInBlocks(bytes, blockBytes, cutter);
}

void forEachCp932LineOfBytes(std::string_view bytes, const std::function<void(std::string_view)>& onLine,
                             std::size_t blockBytes) {
    const auto eachLine = [&onLine](std::span<const std::string_view> lines) {
        for (const std::string_view line : lines) onLine(line);
    };
    Cp932LineCutter cutter(eachLine, true);
    feedInBlocks(bytes, blockBytes, cutter);
}

namespace {

// How many units one step of the delimiter scan looks at: one bit each of a
// 64-bit mask.
constexpr std::size_t kStepUnits = 64;
// How many units one SSE2 compare looks at.
template <typename Char>
constexpr std::size_t kChunkUnits = 16 / sizeof(Char);

#if PELKA_SSE2
// Which of the kChunkUnits units at p are `delimiter`, one bit each,
// lowest first: a line shorter than a step is scanned a chunk at a time.
std::uint64_t delimitersInChunk(const char* p, char delimiter) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(units, _mm_set1_epi8(delimiter))));
}
std::uint64_t delimitersInChunk(const char16_t* p, char16_t delimiter) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits = _mm_cmpeq_epi16(units, _mm_set1_epi16(static_cast<short>(delimiter)));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(hits, hits))) & 0xFFu;
}

// Which of the 64 bytes at p are the byte that fills `wanted`, one bit
// each, lowest first.
std::uint64_t bytesInStep(const char* p, __m128i wanted) {
    const auto hits = [&](std::size_t at) {
        const auto found = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), wanted);
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(found)));
    };
    return hits(0) | hits(16) << 16 | hits(32) << 32 | hits(48) << 48;
}
// Which of the 64 units at p are `delimiter`, one bit each, lowest first.
std::uint64_t delimitersInStep(const char* p, char delimiter) { return bytesInStep(p, _mm_set1_epi8(delimiter)); }
std::uint64_t delimitersInStep(const char16_t* p, char16_t delimiter) {
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(delimiter));
    const auto hits = [&](std::size_t at) {
        const auto hitsOf8 = [&](std::size_t from) {
            return _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from)), wanted);
        };
        return static_cast<std::uint64_t>(
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(hitsOf8(at), hitsOf8(at + 8)))));
    };
    return hits(0) | hits(16) << 16 | hits(32) << 32 | hits(48) << 48;
}

// The delimiters among the last units of a line, from `from` to its end
// (at most a step), from loads that all lie within the line: the line's
// last step when it has one, or else chunks, the last of which overlaps the
// one before or reaches back before `from`; the bits are shifted into place.
// Needs a line of at least one chunk.
template <typename Char>
std::uint64_t delimitersInTail(std::basic_string_view<Char> line, std::size_t from, Char delimiter) {
    const std::size_t rest = line.size() - from;
    if (line.size() >= kStepUnits)
        return delimitersInStep(line.data() + line.size() - kStepUnits, delimiter) >> (kStepUnits - rest);
    const std::size_t lastChunk = line.size() - kChunkUnits<Char>;
    std::uint64_t found = 0;
    for (std::size_t at = from; at < line.size(); at += kChunkUnits<Char>) {
        const std::size_t loaded = std::min(at, lastChunk);
        const std::uint64_t hits = delimitersInChunk(line.data() + loaded, delimiter);
        found |= loaded >= from ? hits << (loaded - from) : hits >> (from - loaded);
    }
    return found;
}
#endif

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
#if PELKA_SSE2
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
        takeFields(delimitersInStep(p, delimiter));
    }
    if (p < lineEnd && size >= kChunkUnits<Char>) {
        if (out >= guard && !goesOn()) return mostFields;
        takeFields(delimitersInTail(line, static_cast<std::size_t>(p - data), delimiter));
        p = lineEnd;
    }
#endif
    // Lines shorter than a chunk, and every line where SSE2 is not built.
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

#if PELKA_SSE2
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

// Appends the addresses of `run` delimiters side by side, the last just
// before `end`. They are written eight at a time, two to a store, so up to
// seven more addresses are written past them: the room keeps kRunSpill for
// those.
constexpr std::size_t kRunSpill = 7;
std::uintptr_t* appendDelimiterRun(std::size_t run, std::uintptr_t end, std::uintptr_t* out) {
    const std::uintptr_t first = end - run;
    __m128i a = _mm_set_epi64x(static_cast<long long>(first + 1), static_cast<long long>(first));
    __m128i b = _mm_add_epi64(a, _mm_set1_epi64x(2));
    __m128i c = _mm_add_epi64(a, _mm_set1_epi64x(4));
    __m128i d = _mm_add_epi64(a, _mm_set1_epi64x(6));
    const __m128i eight = _mm_set1_epi64x(8);
    for (std::uintptr_t* at = out; at < out + run; at += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 2), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 4), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 6), d);
        a = _mm_add_epi64(a, eight);
        b = _mm_add_epi64(b, eight);
        c = _mm_add_epi64(c, eight);
        d = _mm_add_epi64(d, eight);
    }
    return out + run;
}

// The delimiters among the last 64 units of a line, bit 0 standing for the
// unit at `base`: those of the run of delimiters that closes the line, as
// most case lines end in some twenty fields left empty, are written as a
// run, with no bit visited; the others one by one. Asked inline, as a call
// of its own costs every line more than its body does.
inline std::uintptr_t* appendLastStep(std::uint64_t found, std::uintptr_t base, std::uintptr_t* out) {
    const auto run = static_cast<std::size_t>(std::countl_one(found));
    out = appendDelimiters(run == kStepUnits ? 0 : found & (~std::uint64_t{0} >> run), base, out);
    return appendDelimiterRun(run, base + kStepUnits, out);
}

#else
constexpr std::size_t kRunSpill = 0;
#endif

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
    constexpr std::size_t kStepRoom = kStepUnits + kRunSpill + 2;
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
#if PELKA_SSE2
    // The last 64 units of the line are read apart for the run that closes
    // it, whatever step it starts in; the steps before them are whole but
    // the first, cut to the units the others leave over.
    if (size >= kStepUnits) {
        const __m128i wanted = _mm_set1_epi8(delimiter);
        const std::size_t lastStep = size - kStepUnits;
        if (const std::size_t lead = size % kStepUnits; lead != 0) {
            if (out >= guard && !goesOn()) return fieldCount();
            out = appendDelimiters(bytesInStep(data, wanted) & ~(~std::uint64_t{0} << lead), origin, out);
            p = lead;
        }
        for (; p != lastStep; p += kStepUnits) {
            if (out >= guard && !goesOn()) return fieldCount();
            out = appendDelimiters(bytesInStep(data + p, wanted), origin + p, out);
        }
        if (out >= guard && !goesOn()) return fieldCount();
        out = appendLastStep(bytesInStep(data + p, wanted), origin + p, out);
        return fieldCount();
    }
    if (size >= kChunkUnits<char>) {
        if (out >= guard && !goesOn()) return fieldCount();
        // The line as the end of a step that starts before it.
        const std::size_t before = kStepUnits - size;
        out = appendLastStep(delimitersInTail(line, 0, delimiter) << before, origin - before, out);
        return fieldCount();
    }
#endif
    // Lines shorter than a chunk, and every line where SSE2 is not built.
    for (; p < size; ++p) {
        if (data[p] != delimiter) continue;
        if (out >= guard && !goesOn()) return fieldCount();
        *out++ = origin + p;
    }
    return fieldCount();
}

}  // namespace

void splitFieldsInto(std::u16string_view line, std::u16string_view delimiter, std::vector<std::u16string_view>& fields,
                     std::size_t mostFields) {
    if (delimiter.empty()) delimiter = u",";
    if (delimiter.size() == 1) return fields.resize(splitAtUnit<char16_t>(line, delimiter[0], fields, mostFields));
    fields.clear();
    std::size_t start = 0;
    for (std::size_t at = line.find(delimiter); at != std::u16string_view::npos; at = line.find(delimiter, start)) {
        if (fields.size() == mostFields) return;
        fields.push_back(line.substr(start, at - start));
        start = at + delimiter.size();
    }
    if (fields.size() < mostFields) fields.push_back(line.substr(start));
}

std::optional<char> cp932DelimiterByte(std::u16string_view delimiter) {
    if (delimiter.empty()) return ',';
    // Below 40 no byte is ever the second byte of a character.
    if (delimiter.size() != 1 || delimiter[0] >= 0x40) return std::nullopt;
    return static_cast<char>(delimiter[0]);
}

void splitCp932FieldsInto(std::string_view line, char delimiter, Cp932Fields& fields, std::size_t mostFields) {
    fields.count_ = mostFields == 0 ? 0 : cp932FieldEnds(line, delimiter, fields.ends_, mostFields);
}

std::vector<std::u16string_view> splitFields(std::u16string_view line, std::u16string_view delimiter) {
    std::vector<std::u16string_view> fields;
    splitFieldsInto(line, delimiter, fields);
    return fields;
}

}  // namespace pelka
