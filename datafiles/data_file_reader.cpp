// SPDX-License-Identifier: MIT
#include "datafiles/data_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "datafiles/line_cutters.h"
#include "datafiles/parallel_pieces.h"
#include "fileio/input_file.h"
#include "fileio/system_error_text.h"

namespace pelka {
namespace {

using OnLine = std::function<void(std::u16string_view)>;
using fileio::InputFile;
using line_cutting::Cp932LineCutter;
using line_cutting::LineCutter;

struct Piece {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;  // the last piece reads on to the end of the file, wherever that turns out to be
};

// The offset just past the first line end at or after `from`, or nothing.
// A CR LF or LF in CP932 or UTF-8 bytes is always one in the text, since
// neither byte can be part of a character of more bytes; UTF-16 pieces are
// cut after an LF unit. Whether the line end ends a record is known only
// once the piece before has been read.
std::optional<std::uint64_t> nextLineEnd(const InputFile& file, const FileForm& form, std::uint64_t from) {
    const bool utf16 = form.encoding == FileEncoding::utf16le;
    const bool crlfOnly = form.lineEnds != LineEnds::lf;
    if (utf16) from += (from - form.markBytes) % 2;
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
        } else if (crlfOnly) {
            if (const std::size_t at = bytes.find("\r\n"); at != std::string_view::npos) return from + at + 2;
            from += bytes.size() - 1;  // a CR at the window's end is searched again with the next window
        } else {
            if (const std::size_t at = bytes.find('\n'); at != std::string_view::npos) return from + at + 1;
            from += bytes.size();
        }
        if (bytes.size() < 2) return std::nullopt;
    }
}

// Cuts the file's text into at most `pieces` pieces of at least
// `minPieceBytes`, each starting at a line start.
std::vector<Piece> piecesOf(const InputFile& file, const FileForm& form, std::size_t pieces,
                            std::size_t minPieceBytes) {
    const std::uint64_t size = file.size();
    const std::uint64_t start = std::min<std::uint64_t>(form.markBytes, size);
    const std::uint64_t most = std::max<std::uint64_t>(1, size / std::max<std::size_t>(minPieceBytes, 1));
    const std::uint64_t count = std::clamp<std::uint64_t>(pieces, 1, most);
    std::vector<Piece> cut{{start, size}};
    for (std::uint64_t k = 1; k < count; ++k) {
        const std::uint64_t target = std::max(size / count * k, cut.back().begin + 1);
        const std::optional<std::uint64_t> at = nextLineEnd(file, form, target);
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

// Reads the file in up to `pieces` pieces side by side; makeCutter(k, first,
// last) gives the cutter of piece k. When a piece's line end turns out to
// lie within quotes, the pieces after it began inside a record: with
// onRestart the read starts again as one piece, and without it the file is
// read as one piece from the start.
template <typename MakeCutter>
LineReadResult readInPieces(const std::filesystem::path& path, const FileForm& form, std::size_t pieces,
                            std::size_t minPieceBytes, const OnRestart& onRestart, const MakeCutter& makeCutter) {
    const InputFile file(path);
    if (!file.isOpen()) return {LineReadStatus::cannotOpen, file.error()};
    if (form.encoding == FileEncoding::none) return {};

    std::vector<Piece> cut = piecesOf(file, form, onRestart ? pieces : 1, minPieceBytes);
    for (;;) {
        const std::size_t count = cut.size();
        std::vector<LineReadResult> results(count);
        std::vector<char> clean(count, 1);
        runPieces(count, [&](std::size_t k) {
            auto cutter = makeCutter(k, k == 0, k + 1 == count);
            results[k] = readPiece(file, cut[k], k + 1 == count, cutter);
            clean[k] = cutter.endedCleanly();
        });
        // A file cut short or rewritten during the read would otherwise yield
        // fewer or mixed lines with no sign of it.
        if (!file.unchangedSinceOpen()) return {LineReadStatus::readError, std::string(fileio::kChangedWhileReading)};
        for (LineReadResult& r : results) {
            if (!r.ok()) return std::move(r);
        }
        if (std::all_of(clean.begin(), clean.end() - 1, [](char c) { return c != 0; })) return {};
        onRestart();
        cut = {{cut.front().begin, cut.back().end}};
    }
}

}  // namespace

FileForm formOfSettings(DataEncoding dataEncoding, std::u16string_view delimiter) {
    FileForm form;
    switch (dataEncoding) {
        case DataEncoding::cp932: form.encoding = FileEncoding::cp932; break;
        case DataEncoding::utf16le: form.encoding = FileEncoding::utf16le; break;
        case DataEncoding::utf8: form.encoding = FileEncoding::utf8; break;
        default: form.encoding = FileEncoding::none; break;
    }
    form.delimiter = delimiter.empty() ? std::u16string(u",") : std::u16string(delimiter);
    return form;
}

LineReadResult forEachLine(const std::filesystem::path& path, const FileForm& form, const OnLine& onLine) {
    return forEachLineInPieces(path, form, 1, [&](std::size_t, std::u16string_view line) { onLine(line); });
}

LineReadResult forEachLine(const std::filesystem::path& path, DataEncoding dataEncoding, const OnLine& onLine) {
    return forEachLine(path, formOfSettings(dataEncoding), onLine);
}

LineReadResult forEachLineInPieces(const std::filesystem::path& path, const FileForm& form, std::size_t pieces,
                                   const OnPieceLine& onLine, std::size_t minPieceBytes, const OnRestart& onRestart) {
    return readInPieces(path, form, pieces, minPieceBytes, onRestart, [&](std::size_t k, bool first, bool last) {
        const auto onPieceLine = [&onLine, k](std::u16string_view line) { onLine(k, line); };
        return LineCutter(form, onPieceLine, first, last);
    });
}

LineReadResult forEachLineInPieces(const std::filesystem::path& path, DataEncoding dataEncoding, std::size_t pieces,
                                   const OnPieceLine& onLine, std::size_t minPieceBytes, const OnRestart& onRestart) {
    return forEachLineInPieces(path, formOfSettings(dataEncoding), pieces, onLine, minPieceBytes, onRestart);
}

LineReadResult forEachCp932LineInPieces(const std::filesystem::path& path, const FileForm& form, std::size_t pieces,
                                        const OnPieceCp932Run& onRun, std::size_t minPieceBytes,
                                        const OnRestart& onRestart) {
    FileForm cp932 = form;
    cp932.encoding = FileEncoding::cp932;
    return readInPieces(path, cp932, pieces, minPieceBytes, onRestart, [&](std::size_t k, bool, bool last) {
        const auto onPieceRun = [&onRun, k](std::span<const std::string_view> lines, bool holdsNoQuote) {
            onRun(k, lines, holdsNoQuote);
        };
        return Cp932LineCutter(cp932, onPieceRun, last);
    });
}

LineReadResult forEachCp932LineInPieces(const std::filesystem::path& path, const FileForm& form, std::size_t pieces,
                                        const OnPieceBytesLines& onLines, std::size_t minPieceBytes,
                                        const OnRestart& onRestart) {
    return forEachCp932LineInPieces(path, form, pieces,
                                    OnPieceCp932Run([&onLines](std::size_t k, std::span<const std::string_view> lines,
                                                               bool) { onLines(k, lines); }),
                                    minPieceBytes, onRestart);
}

LineReadResult forEachCp932LineInPieces(const std::filesystem::path& path, std::size_t pieces,
                                        const OnPieceBytesLines& onLines, std::size_t minPieceBytes,
                                        const OnRestart& onRestart) {
    return forEachCp932LineInPieces(path, formOfSettings(DataEncoding::cp932), pieces, onLines, minPieceBytes,
                                    onRestart);
}

void forEachLineOfBytes(std::string_view bytes, const FileForm& form, const OnLine& onLine, std::size_t blockBytes) {
    if (form.encoding == FileEncoding::none) return;
    LineCutter cutter(form, onLine);
    feedInBlocks(bytes.substr(std::min(form.markBytes, bytes.size())), blockBytes, cutter);
}

void forEachLineOfBytes(std::string_view bytes, DataEncoding dataEncoding, const OnLine& onLine,
                        std::size_t blockBytes) {
    forEachLineOfBytes(bytes, formOfSettings(dataEncoding), onLine, blockBytes);
}

void forEachCp932LineOfBytes(std::string_view bytes, const FileForm& form,
                             const std::function<void(std::string_view)>& onLine, std::size_t blockBytes) {
    const auto eachLine = [&onLine](std::span<const std::string_view> lines, bool) {
        for (const std::string_view line : lines) onLine(line);
    };
    Cp932LineCutter cutter(form, eachLine, true);
    feedInBlocks(bytes.substr(std::min(form.markBytes, bytes.size())), blockBytes, cutter);
}

void forEachCp932LineOfBytes(std::string_view bytes, const std::function<void(std::string_view)>& onLine,
                             std::size_t blockBytes) {
    forEachCp932LineOfBytes(bytes, formOfSettings(DataEncoding::cp932), onLine, blockBytes);
}

}  // namespace pelka
