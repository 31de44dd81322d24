// SPDX-License-Identifier: MIT
#include "datafiles/header_matching.h"

#include <algorithm>
#include <array>

namespace pelka {
namespace {

// Brackets of either width, left out: they are written in many ways.
constexpr std::u16string_view kBrackets = u"()（）[]［］{}｛｝<>＜＞【】「」『』〔〕〈〉《》｢｣";

// Half-width katakana U+FF66 to U+FF9D as full-width ones, in code order.
constexpr std::u16string_view kFullKatakana =
    u"ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン";

// ASCII space, TAB and the ideographic space U+3000 are spaces.
bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }

// A voiced or semi-voiced katakana for base + mark, or 0 where there is none.
char16_t withMark(char16_t base, char16_t mark) {
    // Only U+FF9E is taken as voiced; any other mark is taken as semi-voiced.
    const bool voiced = mark == u'\uFF9E';
    if (base == u'ウ' && voiced) return u'ヴ';
    // Within カ to チ the voiced form is the next code, at even offsets from カ; ツ, テ and ト lie at
    // odd offsets and are named one by one.
    const bool ka =
        (base >= u'カ' && base <= u'チ' && (base - u'カ') % 2 == 0) || base == u'ツ' || base == u'テ' || base == u'ト';
    if (voiced && ka) return static_cast<char16_t>(base + 1);
    // ハ, ヒ, フ, ヘ and ホ lie three codes apart, with the voiced form one code on and the semi-voiced
    // form two on: ハ with ﾟ gives パ.
    if (base >= u'ハ' && base <= u'ホ' && (base - u'ハ') % 3 == 0)
        return static_cast<char16_t>(base + (voiced ? 1 : 2));
    // For a base such as ア with ﾞ the result is 0, and the mark then stays in the folded text as
    // it is.
    return 0;
}

}  // namespace

std::u16string foldHeader(std::u16string_view header) {
    std::u16string folded;
    folded.reserve(header.size());
    for (std::size_t i = 0; i < header.size(); ++i) {
        char16_t c = header[i];
        if (isSpace(c) || kBrackets.find(c) != std::u16string_view::npos) continue;
        // Full-width U+FF01 to U+FF5E become ASCII U+0021 to U+007E: Ａ (U+FF21) becomes A. This
        // runs before the fold of capitals, so that Ａ ends as a.
        if (c >= u'\uFF01' && c <= u'\uFF5E') c = static_cast<char16_t>(c - 0xFEE0);
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c >= u'\uFF66' && c <= u'\uFF9D') {
            c = kFullKatakana[c - u'\uFF66'];
            // A following half-width voicing mark is merged into the letter and skipped; for ｶﾞ
            // the result is ガ.
            if (i + 1 < header.size() && (header[i + 1] == u'\uFF9E' || header[i + 1] == u'\uFF9F')) {
                if (const char16_t marked = withMark(c, header[i + 1]); marked != 0) {
                    c = marked;
                    ++i;
                }
            }
        } else if (c == u'\uFF70') {
            c = u'ー';
        }
        folded.push_back(c);
    }
    return folded;
}

void LearnedHeaders::learn(std::int32_t item, std::u16string_view header) {
    if (item < 0) return;
    const std::u16string folded = foldHeader(header);
    // A header made only of spaces and brackets folds to nothing and is not learnt.
    if (folded.empty()) return;
    if (static_cast<std::size_t>(item) >= byItem.size()) byItem.resize(static_cast<std::size_t>(item) + 1);
    // A header belongs to one item: learning it for another forgets the first.
    for (std::vector<std::u16string>& headers : byItem)
        headers.erase(std::remove(headers.begin(), headers.end(), folded), headers.end());
    // Learning the same header again for the same item removes it and appends it once more, so no
    // item holds it twice.
    byItem[static_cast<std::size_t>(item)].push_back(folded);
}

bool LearnedHeaders::names(std::int32_t item, std::u16string_view header) const {
    if (item < 0 || static_cast<std::size_t>(item) >= byItem.size()) return false;
    const std::u16string folded = foldHeader(header);
    if (folded.empty()) return false;
    const auto& headers = byItem[static_cast<std::size_t>(item)];
    return std::any_of(headers.begin(), headers.end(),
                       [&](const std::u16string& learnt) { return foldHeader(learnt) == folded; });
}

std::int32_t headerItem(const std::vector<std::u16string>& names, std::u16string_view header,
                        const std::vector<bool>& taken, const LearnedHeaders* learned) {
    // A header that folds to nothing names no item.
    const std::u16string folded = foldHeader(header);
    if (folded.empty()) return -1;
    // Every item's own name is tried before any learnt header, so a name wins over another item's
    // learnt one. `taken` must hold a flag for each name.
    for (std::size_t id = 0; id < names.size(); ++id)
        if (!taken[id] && foldHeader(names[id]) == folded) return static_cast<std::int32_t>(id);
    if (learned == nullptr) return -1;
    for (std::size_t id = 0; id < names.size(); ++id)
        if (!taken[id] && learned->names(static_cast<std::int32_t>(id), header)) return static_cast<std::int32_t>(id);
    return -1;
}

}  // namespace pelka
