// SPDX-License-Identifier: MIT
#include "datafiles/file_evidence.h"

#include <algorithm>

#include "datafiles/data_file_reader.h"
#include "fileio/file_head.h"
#include "text/cp932.h"

namespace pelka {
namespace {

// What the setting alone names; a value the window never offers, read from
// a settings file, names none.
FileEncoding encodingOf(DataEncoding dataEncoding) { return formOfSettings(dataEncoding).encoding; }

// A head shorter than every mark, an empty one included, names none, and the file is then read in
// the setting's encoding.
ByteOrderMark markOf(std::string_view head) {
    if (head.starts_with("\xFF\xFE")) return ByteOrderMark::utf16le;
    if (head.starts_with("\xEF\xBB\xBF")) return ByteOrderMark::utf8;
    if (head.starts_with("\xFE\xFF")) return ByteOrderMark::utf16be;
    return ByteOrderMark::none;
}

// With no CR or LF, find_first_of gives npos and std::min clamps it to the size, so the whole text
// is the first line; for u"a\tb\r\nc" the first line is u"a\tb".
std::u16string_view firstLineOf(std::u16string_view text) {
    return text.substr(0, std::min(text.find_first_of(u"\r\n"), text.size()));
}

// A field that begins with a quote mark: one first in a line or right after
// a delimiter.
bool holdsQuotedField(std::u16string_view text, std::u16string_view delimiter) {
    // Each quote mark of the text is tried in turn. For `x,"y"` with delimiter "," the quote at
    // offset 2 follows the delimiter and counts, while the one in `a"b` follows a letter and does
    // not.
    for (std::size_t at = text.find(u'"'); at != std::u16string_view::npos; at = text.find(u'"', at + 1)) {
        if (at == 0 || text[at - 1] == u'\n' || text[at - 1] == u'\r') return true;
        if (at >= delimiter.size() && text.substr(at - delimiter.size(), delimiter.size()) == delimiter) return true;
    }
    return false;
}

}  // namespace

// A UTF-8 mark under a UTF-8 setting overrides nothing: the mark must name an encoding other than
// the setting's.
bool DecidedForm::markOverridesSetting() const { return form.markBytes > 0 && form.encoding != encodingOf(setting); }

std::u16string headText(std::string_view head, const FileForm& form) {
    // std::min keeps a head shorter than the mark from being cut past its end.
    head.remove_prefix(std::min(form.markBytes, head.size()));
    switch (form.encoding) {
        case FileEncoding::cp932: return text::decodeCp932(head);
        case FileEncoding::utf8: return text::fromUtf8(head);
        case FileEncoding::utf16le: {
            std::u16string text;
            text.reserve(head.size() / 2);
            // Two bytes make one unit, low byte first: 41 00 42 gives u"A", and the odd last byte
            // is dropped.
            for (std::size_t i = 0; i + 1 < head.size(); i += 2)
                text.push_back(static_cast<char16_t>(static_cast<unsigned char>(head[i]) |
                                                     static_cast<unsigned char>(head[i + 1]) << 8));
            return text;
        }
        case FileEncoding::none: break;
    }
    // FileEncoding::none decodes to empty text.
    return {};
}

DecidedForm decideFileForm(std::string_view head, DataEncoding dataEncoding, std::u16string_view delimiter) {
    DecidedForm decided;
    decided.setting = dataEncoding;
    // An empty delimiter keeps the default ",", so settingDelimiter is never empty: an empty one
    // would be found at offset 0 of every line, and the TAB test below would never pass.
    if (!delimiter.empty()) decided.settingDelimiter = delimiter;
    FileForm& form = decided.form;
    form.delimiter = decided.settingDelimiter;
    // The setting's encoding comes first; a mark found next replaces it.
    form.encoding = encodingOf(dataEncoding);
    FileEvidence& seen = decided.seen;
    seen.mark = markOf(head);
    switch (seen.mark) {
        case ByteOrderMark::none: break;
        case ByteOrderMark::utf16le:
            form.encoding = FileEncoding::utf16le;
            form.markBytes = 2;
            break;
        case ByteOrderMark::utf8:
            form.encoding = FileEncoding::utf8;
            form.markBytes = 3;
            break;
        // The refusal returns before any decoding, so the evidence holds only the mark and the
        // form keeps the setting's encoding.
        case ByteOrderMark::utf16be: decided.refusal = kBigEndianRefused; return decided;
    }
    // An unknown encoding gathers no evidence beyond the mark.
    if (form.encoding == FileEncoding::none) return decided;

    const std::u16string text = headText(head, form);
    const std::u16string_view firstLine = firstLineOf(text);
    // For the first line u"a\tb\tc" with setting "," the file is read at TAB; u"a,b\tc" keeps ",".
    if (firstLine.find(u'\t') != std::u16string_view::npos &&
        firstLine.find(decided.settingDelimiter) == std::u16string_view::npos) {
        seen.tabsForDelimiter = true;
        form.delimiter = u"\t";
    }
    // A single CR LF anywhere in the head keeps CR LF, and a head without any LF keeps it too.
    if (text.find(u'\n') != std::u16string::npos && text.find(u"\r\n") == std::u16string::npos) {
        seen.lfOnly = true;
        form.lineEnds = LineEnds::lf;
    }
    // The test uses the decided delimiter, so after a switch to TAB a quote mark that follows a
    // TAB counts.
    seen.quotedFields = holdsQuotedField(text, form.delimiter);
    return decided;
}

DecidedForm decideFileFormOf(const std::filesystem::path& path, DataEncoding dataEncoding,
                             std::u16string_view delimiter) {
    // The head is at most kFileFormHeadBytes long.
    return decideFileForm(fileio::readFileHead(path, kFileFormHeadBytes), dataEncoding, delimiter);
}

}  // namespace pelka
