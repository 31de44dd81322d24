// SPDX-License-Identifier: MIT
// Reading a CP932 case file on its bytes against the reference, decoding it
// first, on arbitrary bytes: the lines, their fields and everything the
// interpretation makes of them must be the same. The number and date
// readers and the escaping of free texts are also compared on their own, on
// every line and on every piece of a line between commas, so that any bytes
// at all reach them.
//
// Records are cut and split by the rule of quoted fields under the chosen
// delimiter and line ends, on the bytes and on the decoded text alike.
//
// Input: two flag bytes, then the file's bytes.
//   bits 0-2  the delimiter: ",", tab, ";" (split as bytes), "_", "|"
//             (bytes that can be a trail byte), "、", ",," or empty
//   bits 3-5  the block size of the byte reader, 1 to 8 bytes or 1 MB
//   bit 6     incidents come from a separate file (else from the case line)
//   bit 7     the first line is the file's first (item names may be told)
//   second byte, bit 0: lines end at LF (else only at CR LF)

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/data_file_reader.h"
#include "datafiles/operation_date.h"
#include "tests/datafiles/cp932_paths.h"
#include "text/cp932.h"
#include "text/free_text.h"
#include "text/numbers.h"

namespace {

using namespace pelka;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_cp932_byte_path: %s\n", what.c_str());
    std::abort();
}

const std::u16string_view kDelimiters[] = {u",", u"\t", u";", u"_", u"|", u"、", u",,", u""};

// The interpreters of each delimiter and incident mode, set up once: their
// code tables take far longer to index than a small input takes to read.
cp932_paths::Compared& comparedFor(std::size_t delimiter, std::int32_t useIncidentFile) {
    static std::unique_ptr<SurveySettings> settings[8][2];
    static std::unique_ptr<cp932_paths::Compared> compared[8][2];
    auto& slot = compared[delimiter][useIncidentFile];
    if (!slot) {
        auto& s = settings[delimiter][useIncidentFile];
        s = std::make_unique<SurveySettings>(cp932_paths::trickySettings(std::u16string(kDelimiters[delimiter])));
        s->useIncidentFile = useIncidentFile;
        slot = std::make_unique<cp932_paths::Compared>(*s);
    }
    return *slot;
}

// The number, the date and the escaped free text read off the bytes, where
// they are, against those of the decoded text.
void compareReadings(std::string_view bytes) {
    const std::u16string text = text::decodeCp932(bytes);
    const std::optional<std::int32_t> number = text::readCp932Integer(bytes);
    if (number && *number != text::readInteger(text)) fail("number of " + std::string(bytes));
    std::u16string scratch;
    const std::optional<CalendarDate> date = readCp932OperationDate(bytes);
    if (date && *date != readOperationDate(text, scratch)) fail("date of " + std::string(bytes));
    std::string escaped;
    std::string escapedText;
    text::escapeFreeText(text, escapedText);
    if (text::escapeCp932FreeText(bytes, escaped) && escaped != escapedText) fail("free text of " + std::string(bytes));
}

void compareReadingsOfPieces(std::string_view line) {
    compareReadings(line);
    for (std::size_t start = 0; start <= line.size();) {
        const std::size_t comma = std::min(line.find(',', start), line.size());
        compareReadings(line.substr(start, comma - start));
        start = comma + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t flags = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    FileForm form;
    if (!kDelimiters[flags & 7u].empty()) form.delimiter = kDelimiters[flags & 7u];
    form.lineEnds = (data[1] & 1u) != 0 ? LineEnds::lf : LineEnds::crlf;
    const std::size_t blockChoice = (flags >> 3) & 7u;
    const std::size_t block = blockChoice == 7 ? kDataFileBlockBytes : blockChoice + 1;

    std::vector<std::u16string> lines;
    forEachLineOfBytes(bytes, form, [&](std::u16string_view line) { lines.emplace_back(line); });
    std::vector<std::string> byteLines;
    forEachCp932LineOfBytes(
        bytes, form, [&](std::string_view line) { byteLines.emplace_back(line); }, block);
    if (byteLines.size() != lines.size()) fail("line count");

    cp932_paths::Compared& compared = comparedFor(flags & 7u, (flags >> 6) & 1u);
    compared.clear();
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (text::decodeCp932(byteLines[k]) != lines[k]) fail("line " + std::to_string(k));
        compareReadingsOfPieces(byteLines[k]);
        const std::string differs = compared.read(2024, byteLines[k], k == 0 && (flags & 0x80u) != 0);
        if (!differs.empty()) fail("line " + std::to_string(k) + ": " + differs);
    }
    return 0;
}
