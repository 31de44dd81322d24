// Reading a data file in the form decided for it. CP932 with CR LF and UTF-16
// go the reader's own paths, which already read them so (the UTF-16 path
// drops the mark itself). UTF-8 and CP932 with LF line ends are read here
// from the whole file at once, decoded and cut into lines in one go: they
// are rare, and only their lines, not their speed, are what matters here.

#include <algorithm>
#include <memory>
#include <span>
#include <string>

#include "datafiles/data_file_reader.h"
#include "fileio/input_file.h"
#include "fileio/system_error_text.h"
#include "text/cp932.h"

namespace pelka {
namespace {

// An encoding value the reader knows nothing of: it reads no lines.
constexpr auto kNoLines = static_cast<DataEncoding>(-1);

bool readAsDataEncoding(const FileForm& form) {
    switch (form.encoding) {
        case FileEncoding::cp932: return form.lineEnds == LineEnds::crlf && form.markBytes == 0;
        case FileEncoding::utf16le:
        case FileEncoding::none: return true;
        case FileEncoding::utf8: return false;
    }
    return true;
}

DataEncoding dataEncodingOf(const FileForm& form) {
    switch (form.encoding) {
        case FileEncoding::cp932: return DataEncoding::cp932;
        case FileEncoding::utf16le: return DataEncoding::utf16le;
        case FileEncoding::utf8:
        case FileEncoding::none: break;
    }
    return kNoLines;
}

// The whole file, opened and checked as the reader opens and checks it.
LineReadResult readWhole(const std::filesystem::path& path, std::string& bytes) {
    const fileio::InputFile file(path);
    if (!file.isOpen()) return {LineReadStatus::cannotOpen, file.error()};
    bytes.resize(static_cast<std::size_t>(file.size()));
    const fileio::InputFile::Filled filled = file.readFully(0, bytes.data(), bytes.size());
    if (filled.error != 0)
        return {LineReadStatus::readError, "読み込みに失敗しました（" + fileio::systemErrorText(filled.error) + "）"};
    if (filled.bytes != bytes.size() || !file.unchangedSinceOpen())
        return {LineReadStatus::readError, std::string(fileio::kChangedWhileReading)};
    return {};
}

// The lines of CP932 or UTF-8 text or bytes, as the form's line ends cut
// them; an LF is never part of a character in either.
template <typename Char, typename OnLine>
void cutLines(std::basic_string_view<Char> text, LineEnds lineEnds, OnLine&& onLine) {
    std::size_t start = 0;
    for (std::size_t lf = text.find(Char('\n')); lf != std::basic_string_view<Char>::npos;
         lf = text.find(Char('\n'), lf + 1)) {
        const bool afterCr = lf > start && text[lf - 1] == Char('\r');
        if (lineEnds == LineEnds::crlf && !afterCr) continue;
        onLine(text.substr(start, lf - start - (afterCr ? 1 : 0)));
        start = lf + 1;
    }
    onLine(text.substr(start));
}

}  // namespace

void forEachLineOfBytes(std::string_view bytes, const FileForm& form,
                        const std::function<void(std::u16string_view)>& onLine, std::size_t blockBytes) {
    if (readAsDataEncoding(form)) return forEachLineOfBytes(bytes, dataEncodingOf(form), onLine, blockBytes);
    bytes.remove_prefix(std::min(form.markBytes, bytes.size()));
    const std::u16string text = form.encoding == FileEncoding::utf8 ? text::fromUtf8(bytes) : text::decodeCp932(bytes);
    cutLines(std::u16string_view(text), form.lineEnds, onLine);
}

LineReadResult forEachLine(const std::filesystem::path& path, const FileForm& form,
                           const std::function<void(std::u16string_view)>& onLine) {
    return forEachLineInPieces(path, form, 1, [&](std::size_t, std::u16string_view line) { onLine(line); });
}

LineReadResult forEachLineInPieces(const std::filesystem::path& path, const FileForm& form, std::size_t pieces,
                                   const OnPieceLine& onLine, std::size_t minPieceBytes) {
    if (readAsDataEncoding(form)) return forEachLineInPieces(path, dataEncodingOf(form), pieces, onLine, minPieceBytes);
    std::string bytes;
    if (LineReadResult read = readWhole(path, bytes); !read.ok()) return read;
    forEachLineOfBytes(bytes, form, [&](std::u16string_view line) { onLine(0, line); });
    return {};
}

LineReadResult forEachCp932LineInPieces(const std::filesystem::path& path, const FileForm& form, std::size_t pieces,
                                        const OnPieceBytesLines& onLines, std::size_t minPieceBytes) {
    if (form.lineEnds == LineEnds::crlf && form.markBytes == 0)
        return forEachCp932LineInPieces(path, pieces, onLines, minPieceBytes);
    std::string bytes;
    if (LineReadResult read = readWhole(path, bytes); !read.ok()) return read;
    std::string_view text(bytes);
    text.remove_prefix(std::min(form.markBytes, text.size()));
    // In runs, as the reader gives them.
    const auto run = std::make_unique<std::string_view[]>(kCp932LineRun);
    std::size_t inRun = 0;
    const auto deliver = [&] {
        if (inRun != 0) onLines(0, std::span<const std::string_view>(run.get(), inRun));
        inRun = 0;
    };
    cutLines(text, form.lineEnds, [&](std::string_view line) {
        run[inRun++] = line;
        if (inRun == kCp932LineRun) deliver();
    });
    deliver();
    return {};
}

}  // namespace pelka
