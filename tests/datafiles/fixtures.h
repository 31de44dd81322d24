// SPDX-License-Identifier: MIT
#pragma once
// Data-file fixtures: text written to real files as CP932 or UTF-16LE bytes
// and read back through the reader, as a report run would, and settings with
// small code tables to interpret it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/data_file_reader.h"
#include "settings/survey_settings.h"
#include "tests/support/temp_folder.h"
#include "text/cp932.h"
#include "text/free_text.h"

namespace pelka::fixtures {

inline constexpr DataEncoding kCp932 = DataEncoding::cp932;
inline constexpr DataEncoding kUtf16 = DataEncoding::utf16le;

inline std::string utf16le(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

inline std::string encode(std::u16string_view text, DataEncoding encoding) {
    return encoding == kCp932 ? text::encodeCp932(text) : utf16le(text);
}

// The fields of a split, as a list to compare.
inline std::vector<std::u16string_view> viewsOf(const TextFields& fields) { return {fields.begin(), fields.end()}; }

// A free text as the tables keep it: in the report's form.
inline std::string reportForm(std::u16string_view text) {
    std::string bytes;
    text::escapeFreeText(text, bytes);
    return bytes;
}

// A fresh folder per test, removed with everything in it afterwards.
class TempFolder : public test_support::TempFolder {
public:
    TempFolder() : test_support::TempFolder("pelka_datafiles") {}

    std::filesystem::path write(const std::string& name, std::string_view bytes) const {
        const std::filesystem::path file = path() / name;
        test_support::writeBytes(file, bytes);
        return file;
    }
};

// Every line of a file, or none when the read fails: forEachLine's lines
// as a caller that keeps them all collects them.
struct LinesRead : LineReadResult {
    std::vector<std::u16string> lines;
};
inline LinesRead readLines(const std::filesystem::path& path, DataEncoding encoding) {
    LinesRead result;
    static_cast<LineReadResult&>(result) =
        forEachLine(path, encoding, [&](std::u16string_view line) { result.lines.emplace_back(line); });
    if (!result.ok()) result.lines.clear();
    return result;
}

// The lines of `bytes` as read from a file holding them.
inline std::vector<std::u16string> linesOfFile(const TempFolder& folder, std::string_view bytes,
                                               DataEncoding encoding) {
    const LinesRead result = readLines(folder.write("data.csv", bytes), encoding);
    EXPECT_TRUE(result.ok());
    return result.lines;
}

inline std::vector<std::u16string> linesOfBytes(std::string_view bytes, DataEncoding encoding,
                                                std::size_t blockBytes = kDataFileBlockBytes) {
    std::vector<std::u16string> lines;
    forEachLineOfBytes(
        bytes, encoding, [&](std::u16string_view line) { lines.emplace_back(line); }, blockBytes);
    return lines;
}

inline const char* encodingName(DataEncoding encoding) { return encoding == kCp932 ? "CP932" : "UTF-16LE"; }

// The lines of `text` after a round trip through a file in `encoding`.
inline std::vector<std::u16string> throughFile(std::u16string_view text, DataEncoding encoding) {
    TempFolder folder;
    return linesOfFile(folder, encode(text, encoding), encoding);
}

// A file of exactly one line: CP932 needs no line end for that, and UTF-16
// needs one, since an empty UTF-16 file has no lines at all.
inline std::vector<std::u16string> oneLineFile(std::u16string_view line, DataEncoding encoding) {
    std::u16string text(line);
    if (encoding == kUtf16) text += u"\r\n";
    const std::vector<std::u16string> lines = throughFile(text, encoding);
    EXPECT_EQ(lines.size(), 1u);
    return lines;
}

inline CodeTable codeTable(std::vector<std::u16string> labels, std::vector<std::u16string> mappings) {
    return CodeTable{std::move(labels), std::move(mappings)};
}

// Short spellings so that a test line reads at a glance; the hierarchies
// repeat texts across groups on purpose.
inline SurveySettings interpretationSettings() {
    SurveySettings s;
    s.resetToDefaults();
    s.table(CodeTableId::asaPs) = codeTable({u"1", u"2", u"1E"}, {u"1", u"2", u"1E"});
    s.table(CodeTableId::ageClass) = codeTable({u"A: ～1カ月", u"E: ～65歳"}, {u"乳児", u"成人"});
    s.table(CodeTableId::sex) = codeTable({u"M: 男性", u"F: 女性"}, {u"M", u"F"});
    s.table(CodeTableId::surgicalSite) = codeTable(
        {u"a: 脳", u"　1: 全例", u"　2: 開頭", u"b: 胸", u"　1: 全例", u"　2: 内視鏡", u"x: その他", u"　1: 全例"},
        {u"脳", u"全例", u"開頭", u"胸", u"全例", u"内視鏡", u"その他", u"全例"});
    s.table(CodeTableId::position) = codeTable({u"1: 仰臥位", u"2: 腹臥位"}, {u"仰臥位", u"腹臥位"});
    s.table(CodeTableId::anaesthesiaMethod) = codeTable({u"A: 全身", u"F: 硬膜外"}, {u"全麻", u"硬麻"});
    s.table(CodeTableId::complication) = codeTable({u"1: ショック", u"　d: 心不全"}, {u"ショック", u"心不全"});
    s.table(CodeTableId::bloodUnit) = codeTable({u"1:g(ml)", u"2:単位"}, {u"ml", u"単位"});
    s.table(CodeTableId::incidentCategory) =
        codeTable({u"A: 危機的", u"　a: 心停止", u"　x: その他", u"B: 神経系", u"　a: 脳血管障害", u"　x: その他"},
                  {u"危機的", u"心停止", u"その他", u"神経系", u"脳血管障害", u"その他"});
    s.table(CodeTableId::onsetTime) = codeTable({u"1: 手術開始前", u"2: 手術中"}, {u"術前", u"術中"});
    s.table(CodeTableId::preventability) = codeTable({u"Y: yes", u"N: no"}, {u"yes", u"no"});
    s.table(CodeTableId::outcomeClass) = codeTable({u"a: 後遺症無し", u"b: 術中死亡"}, {u"無し", u"死亡"});
    s.table(CodeTableId::cause) =
        codeTable({u"A: 麻酔管理", u"　1: 人", u"　　a: 過量投与", u"　　b: 誤嚥", u"　2: 機器", u"　　a: 故障",
                   u"B: 手術", u"　1: 出血", u"　　a: 大量出血"},
                  {u"麻酔管理", u"人", u"過量投与", u"誤嚥", u"機器", u"故障", u"手術", u"出血", u"大量出血"});
    s.table(CodeTableId::contributionLevel) =
        codeTable({u"0: 関与無し", u"1: わずかに関与", u"2: ある程度関与"}, {u"0", u"1", u"2"});
    return s;
}

}  // namespace pelka::fixtures
