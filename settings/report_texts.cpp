// SPDX-License-Identifier: MIT
#include "settings/report_texts.h"

#include "text/free_text.h"

namespace pelka {

// The first fault in text order is returned. "_" is allowed only in hospital texts, and the colon
// is checked only for labels whose code is cut, and only once every character has passed.
std::string_view reportTextFault(std::u16string_view text, ReportTextUse use) {
    for (const char16_t c : text) {
        if (c == u'_' && use != ReportTextUse::hospitalText) return "報告ファイルの区切り文字「_」が含まれています";
        if (text::isControlCharacter(c)) return "制御文字が含まれています";
    }
    if (use == ReportTextUse::label && text.find(u':') == std::u16string_view::npos)
        return "コードと名前を区切る「:」がありません";
    return {};
}

}  // namespace pelka
