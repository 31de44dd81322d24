// SPDX-License-Identifier: MIT
#pragma once
// Every item of the two column maps, described once: its name in the column
// map, the rule that reads its column, the code table it is looked up in, the
// mark a failed lookup leaves in the row, and how it is written into the
// report's case line. The order is the item ids of the column maps, which the
// settings file stores, and it is the order of the report's case key line:
// both are fixed by the format. The interpreter, the column-wise tables, the
// catalogue's item names and the report's field builders are driven by these
// lists or checked against them at compile time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/survey_settings.h"

namespace pelka {

// How the interpreter reads a column. The hierarchical rules look a lower
// level up under the row its level above found (see row_interpreter.cpp).
enum class FieldRule : std::uint8_t {
    number,         // an integer (text::readInteger)
    text,           // kept as it is
    date,           // the operation date
    code,           // the row of the code table whose mapping string equals the field
    site1,          // surgical site, first level
    site2,          // surgical site, second level under site1
    category1,      // incident kind, first level
    category2,      // incident kind, second level under category1
    cause1,         // cause, first level
    cause2,         // cause, second level under cause1
    cause3,         // cause, third level under cause2
    linkedPatient,  // an incident's patient number (the case's own in single-file mode)
    incidentBlock,  // single-file mode: where the incident columns stand in a case line
};

// How a field is written into a report case line, each followed by "_".
enum class ReportForm : std::uint8_t {
    none,              // not written per case
    code,              // the code of its label (LabelCode)
    label,             // the whole label
    complicationCode,  // the complication list's code; -1 gives an empty field
    amount,            // the number
    amountOfAlbumin,   // the number, then the unit "1" the survey fixes (key ALB5UNIT)
    freeText,          // the text with "_" and control characters made harmless
    factor,            // a code, written only for a cause of anaesthesia management
};

struct FieldDescription {
    std::string_view key;      // the record field and, when written, the report key
    std::u16string_view name;  // the item name of the column map
    FieldRule rule;
    CodeTableId table;         // code items only
    std::u16string_view mark;  // appended to errorText when no row matches; empty: no fault
    ReportForm form;
};

namespace case_fields_detail {
using Rule = FieldRule;
using Form = ReportForm;
using Table = CodeTableId;
constexpr FieldDescription plain(std::string_view key, std::u16string_view name, FieldRule rule, ReportForm form) {
    return {key, name, rule, Table::asaPs, {}, form};
}
constexpr FieldDescription coded(std::string_view key, std::u16string_view name, FieldRule rule, CodeTableId table,
                                 std::u16string_view mark, ReportForm form = Form::code) {
    return {key, name, rule, table, mark, form};
}
}  // namespace case_fields_detail

// The items of the case column map (patientColumns).
inline constexpr std::array<FieldDescription, 28> kCaseFields = [] {
    using namespace case_fields_detail;
    return std::array<FieldDescription, 28>{{
        plain("patientNumber", u"患者番号", Rule::number, Form::none),
        coded("operationDate", u"手術日", Rule::date, Table::asaPs, u":手術日", Form::none),
        coded("AGE", u"年齢", Rule::code, Table::ageClass, u":年齢区分"),
        coded("SEX", u"性別", Rule::code, Table::sex, u":性別"),
        coded("ASAPS", u"ＡＳＡＰＳ", Rule::code, Table::asaPs, u":ASAPS", Form::label),
        coded("PART1", u"手術部位1", Rule::site1, Table::surgicalSite, u":手術部位1"),
        coded("PART2", u"手術部位2", Rule::site2, Table::surgicalSite, u":手術部位2"),
        coded("POSITION", u"手術体位", Rule::code, Table::position, u":体位"),
        coded("ANESTHESIA", u"麻酔法", Rule::code, Table::anaesthesiaMethod, u":麻酔法"),
        coded("COMPLICATION1", u"術前合併症1", Rule::code, Table::complication, {}, Form::complicationCode),
        coded("COMPLICATION2", u"術前合併症2", Rule::code, Table::complication, {}, Form::complicationCode),
        coded("COMPLICATION3", u"術前合併症3", Rule::code, Table::complication, {}, Form::complicationCode),
        plain("CRC", u"ＣＲＣ", Rule::number, Form::amount),
        coded("CRCUNIT", u"単位（ＣＲＣ）", Rule::code, Table::bloodUnit, u":CRC単位"),
        plain("WB", u"ＷＢ", Rule::number, Form::amount),
        coded("WBUNIT", u"単位（ＷＢ）", Rule::code, Table::bloodUnit, u":WB単位"),
        plain("FFP", u"ＦＦＰ", Rule::number, Form::amount),
        coded("FFPUNIT", u"単位(ＦＦＰ)", Rule::code, Table::bloodUnit, u":FFP単位"),
        plain("PC", u"ＰＣ", Rule::number, Form::amount),
        coded("PCUNIT", u"単位（ＰＣ）", Rule::code, Table::bloodUnit, u":PC単位"),
        plain("ABT", u"自己血", Rule::number, Form::amount),
        coded("ABTUNIT", u"単位（自己血）", Rule::code, Table::bloodUnit, u":自己血単位"),
        plain("ALB5", u"5%アルブミン製剤", Rule::number, Form::amountOfAlbumin),
        plain("OTHER", u"その他の製剤（名称）", Rule::text, Form::freeText),
        plain("OTHERAMOUNT", u"その他の製剤（量）", Rule::number, Form::amount),
        coded("OTHERUNIT", u"その他の製剤（単位）", Rule::code, Table::bloodUnit, u":その他血液単位"),
        plain("POSTSCRIPT", u"輸血備考", Rule::text, Form::freeText),
        plain("incidentBlock", u"一連の偶発症項目（単一ファイル時）", Rule::incidentBlock, Form::none),
    }};
}();

// The items of the incident column map (incidentColumns).
inline constexpr std::array<FieldDescription, 21> kIncidentFields = [] {
    using namespace case_fields_detail;
    constexpr Table level = Table::contributionLevel;
    return std::array<FieldDescription, 21>{{
        plain("patientNumber", u"対応患者番号(単一ファイル時は無視）", Rule::linkedPatient, Form::none),
        coded("category1", u"偶発症種類１", Rule::category1, Table::incidentCategory, u":種類1"),
        coded("category2", u"偶発症種類２", Rule::category2, Table::incidentCategory, u":種類2"),
        coded("period", u"発症時期", Rule::code, Table::onsetTime, u":発症時期"),
        coded("prevention", u"防止の可能性", Rule::code, Table::preventability, u":防止の可能性"),
        coded("outcome", u"転帰", Rule::code, Table::outcomeClass, u":転帰"),
        coded("cause1", u"主原因１", Rule::cause1, Table::cause, u":原因1"),
        coded("cause2", u"主原因２", Rule::cause2, Table::cause, u":原因2"),
        coded("cause3", u"主原因３", Rule::cause3, Table::cause, u":原因３"),
        coded("a", u"術前評価不十分", Rule::code, level, u":術前評価不十分", Form::factor),
        coded("b", u"知識不足", Rule::code, level, u":知識不足", Form::factor),
        coded("c", u"技術不足", Rule::code, level, u":技術不足", Form::factor),
        coded("d", u"状況判断の遅れ", Rule::code, level, u":状況判断の遅れ", Form::factor),
        coded("e", u"コミュニケーション不足", Rule::code, level, u":コミュニケーション不足", Form::factor),
        coded("f", u"看視不十分", Rule::code, level, u":看視不十分", Form::factor),
        coded("g", u"過重労働", Rule::code, level, u":過重労働", Form::factor),
        coded("h", u"マンパワー不足", Rule::code, level, u":マンパワー不足", Form::factor),
        coded("x", u"その他", Rule::code, level, u":sub項目その他", Form::factor),
        plain("postscript1", u"偶発症種類追記事項", Rule::text, Form::freeText),
        plain("postscript2", u"転帰の追記事項", Rule::text, Form::freeText),
        plain("postscript3", u"主原因・成因の追記事項", Rule::text, Form::freeText),
    }};
}();

// The item id of the field with this key; a key that names none does not compile
// where a constant is wanted.
template <std::size_t N>
consteval int fieldId(const std::array<FieldDescription, N>& fields, std::string_view key) {
    for (std::size_t id = 0; id < N; ++id)
        if (fields[id].key == key) return static_cast<int>(id);
    throw "no field has this key";
}

namespace case_fields_detail {
// Takes `key` and the "_" or line end after it from the front of `line`.
consteval bool takeKey(std::string_view& line, std::string_view key) {
    if (!line.starts_with(key)) return false;
    line.remove_prefix(key.size());
    for (const std::string_view end : {std::string_view("_"), std::string_view("\r\n")}) {
        if (line.starts_with(end)) {
            line.remove_prefix(end.size());
            return true;
        }
    }
    return false;
}
}  // namespace case_fields_detail

// Takes from the front of `line` the report keys of the fields that a case
// line writes, in their order; false when the line names others.
template <std::size_t N>
consteval bool takeReportKeys(const std::array<FieldDescription, N>& fields, std::string_view& line) {
    for (const FieldDescription& field : fields) {
        if (field.form == ReportForm::none) continue;
        if (!case_fields_detail::takeKey(line, field.key)) return false;
        if (field.form == ReportForm::amountOfAlbumin && !case_fields_detail::takeKey(line, "ALB5UNIT")) return false;
    }
    return true;
}

}  // namespace pelka
