// SPDX-License-Identifier: MIT
#include "fileio/windows_file_names.h"

#include <array>

#include "text/cp932.h"

namespace pelka::fileio {
namespace {

// Only ASCII a to z are raised; any other unit, fullwidth letters included, is returned unchanged.
char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// Only `text` is raised, so `upperName` must already be upper case: "com" matches "COM".
bool equalsIgnoringCase(std::u16string_view text, std::u16string_view upperName) {
    if (text.size() != upperName.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (upper(text[i]) != upperName[i]) return false;
    return true;
}

// COM and LPT take the digits 1-9 and, as Windows counts them, the
// superscripts ¹ ² ³.
bool isNumberedPort(std::u16string_view stem) {
    // Exactly four units, so "COM10" or "COM" alone is not a numbered port.
    if (stem.size() != 4) return false;
    if (!equalsIgnoringCase(stem.substr(0, 3), u"COM") && !equalsIgnoringCase(stem.substr(0, 3), u"LPT")) return false;
    const char16_t n = stem[3];
    return (n >= u'1' && n <= u'9') || n == u'¹' || n == u'²' || n == u'³';
}

// The part before the first dot, without the spaces Windows drops before it.
bool isDeviceName(std::u16string_view name) {
    // With no dot, find gives npos and substr keeps the whole name; "nul .txt" gives "nul ", then
    // "nul" once the trailing spaces go.
    std::u16string_view stem = name.substr(0, name.find(u'.'));
    while (!stem.empty() && stem.back() == u' ') stem.remove_suffix(1);
    constexpr std::array<std::u16string_view, 4> kDevices = {u"CON", u"PRN", u"AUX", u"NUL"};
    for (const std::u16string_view device : kDevices)
        if (equalsIgnoringCase(stem, device)) return true;
    return isNumberedPort(stem);
}

}  // namespace

std::optional<std::string> windowsFileNameRefusal(std::u16string_view fileName) {
    // These names get no refusal from this function.
    if (fileName.empty() || fileName == u"." || fileName == u"..") return std::nullopt;
    const std::string shown = "「" + text::toUtf8(fileName) + "」";
    // Checked before device names, so "nul." gets this message rather than the device one.
    if (fileName.back() == u' ' || fileName.back() == u'.')
        return "ファイル名" + shown +
               "は最後が空白か「.」のため、そのままの名前では保存できません（Windows が最後の空白や「.」を取り除いてしまいます）。"
               "最後の空白や「.」を除いた名前にしてください";
    if (isDeviceName(fileName))
        return "ファイル名" + shown +
               "は Windows が装置の名前として使っているため、保存できません"
               "（CON、PRN、AUX、NUL、COM1～COM9、LPT1～LPT9 は、後ろに「.txt」などが付いていても使えません）。"
               "別の名前にしてください";
    return std::nullopt;
}

}  // namespace pelka::fileio
