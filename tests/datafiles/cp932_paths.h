// SPDX-License-Identifier: MIT
#pragma once
// The two ways of reading the case lines of a CP932 file, run side by side:
// decoding each line whole and interpreting its text (the reference), and
// interpreting its bytes, decoding only what needs it. Shared by the tests
// and the fuzz target; knows nothing of either.

#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "datafiles/row_interpreter.h"
#include "settings/catalogue.h"
#include "tests/datafiles/table_rows.h"
#include "text/cp932.h"

namespace pelka::cp932_paths {

// Mapping strings whose CP932 bytes are easily mistaken: characters CP932
// holds twice (NEC and IBM rows), trail bytes that are "_" or "\", the
// replacement character, a look-alike that has no CP932 form of its own,
// and the empty string; and rows of several spellings, the empty one among
// them, and spellings in quotes, which also stand for their unquoted value.
inline const std::u16string_view kTrickyMappings[] = {
    u"≒",  u"∵",  u"纊", u"ⅰ", u"￢",     u"＼",     u"ソ", u"表", u"_",     u"a_b", u"\uFFFD", u"?",
    u"〜", u"～", u"",   u"ｱ", u"\u0080", u"\uF8F0", u"男", u"M",  u"≒\n纊", u"\nｱ", u"\"表\"", u"\"\"\"_\"",
};

// Settings whose code tables hold every tricky mapping string, on every
// level of the hierarchical tables, and whose columns are every case item
// and then the incident block of every incident item.
inline SurveySettings trickySettings(std::u16string delimiter) {
    SurveySettings s;
    s.resetToDefaults();
    s.delimiter = std::move(delimiter);
    for (CodeTable& table : s.tables) {
        table = CodeTable{};
        for (const std::u16string_view indent : {u"", u"　", u"　　", u"　"}) {
            for (const std::u16string_view mapping : kTrickyMappings) {
                table.labels.push_back(std::u16string(indent) + u"L");
                table.mappings.emplace_back(mapping);
            }
        }
    }
    s.patientColumns.columnItems.clear();
    for (int item = 0; item < patient_item::count; ++item) s.patientColumns.columnItems.push_back(item);
    s.incidentColumns.columnItems.clear();
    for (int item = 0; item < incident_item::count; ++item) s.incidentColumns.columnItems.push_back(item);
    return s;
}

class Compared {
public:
    explicit Compared(const SurveySettings& settings) : text_(settings), bytes_(settings) {
        text_.collectFoundValues(&textFound_);
        bytes_.collectFoundValues(&bytesFound_);
    }

    // Reads one line both ways; returns how the two differ, or nothing.
    std::string read(std::int32_t year, std::string_view line, bool firstLine) {
        const std::u16string text = text::decodeCp932(line);
        const LineVerdict a = text_.interpretPatientLineOf(year, text, firstLine, textCases_, textIncidents_);
        const LineVerdict b = bytes_.interpretCp932PatientLineOf(year, line, firstLine, byteCases_, byteIncidents_);
        std::ostringstream differs;
        if (a.kind != b.kind || a.year != b.year || a.patientNumber != b.patientNumber ||
            a.carriesIncident != b.carriesIncident)
            differs << "verdict; ";
        if (textCases_.rowCount() != byteCases_.rowCount() ||
            (textCases_.rowCount() > 0 && fixtures::rowOf(textCases_, textCases_.rowCount() - 1) !=
                                              fixtures::rowOf(byteCases_, byteCases_.rowCount() - 1)))
            differs << "case row; ";
        if (textIncidents_.rowCount() != byteIncidents_.rowCount() ||
            (textIncidents_.rowCount() > 0 && fixtures::rowOf(textIncidents_, textIncidents_.rowCount() - 1) !=
                                                  fixtures::rowOf(byteIncidents_, byteIncidents_.rowCount() - 1)))
            differs << "incident row; ";
        if (!sameFound()) differs << "found values; ";
        return differs.str();
    }

    // Forgets every line read, so that one pair of interpreters serves many
    // files.
    void clear() {
        textCases_ = byteCases_ = PatientTable{};
        textIncidents_ = byteIncidents_ = IncidentTable{};
        textFound_.clear();
        bytesFound_.clear();
        compared_ = 0;
    }

    std::size_t casesKept() const { return textCases_.rowCount(); }
    std::size_t valuesFound() const { return textFound_.size(); }

private:
    // The values found since the last line compared.
    bool sameFound() {
        if (textFound_.size() != bytesFound_.size()) return false;
        for (std::size_t k = std::exchange(compared_, textFound_.size()); k < textFound_.size(); ++k) {
            const FoundValue& a = textFound_[k];
            const FoundValue& b = bytesFound_[k];
            if (a.of != b.of || a.row != b.row || a.mark != b.mark || a.table != b.table || a.value != b.value)
                return false;
        }
        return true;
    }

    RowInterpreter text_;
    RowInterpreter bytes_;
    PatientTable textCases_, byteCases_;
    IncidentTable textIncidents_, byteIncidents_;
    FoundValues textFound_, bytesFound_;
    std::size_t compared_ = 0;
};

}  // namespace pelka::cp932_paths
