#include "settings/report_texts.h"

namespace pelka {

std::string_view reportTextFault(std::u16string_view text, ReportTextUse use) {
    for (const char16_t c : text) {
        if (c == u'_' && use != ReportTextUse::hospitalText) return "the text holds \"_\", the report's field separator";
        if (c < 0x20 || c == 0x7F) return "the text holds a control character";
    }
    if (use == ReportTextUse::label && text.find(u':') == std::u16string_view::npos)
        return "the label has no \":\" before its text";
    return {};
}

}  // namespace pelka
