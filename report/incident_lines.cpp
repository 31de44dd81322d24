/*
 * Builds the underscore-separated case and incident fields of one report line from a table row,
 * turning each stored index into the code part of its code-table label. ReportCodes takes those
 * codes from the settings once. The SurveySettings overloads build a fresh ReportCodes on every
 * call, so a caller writing many rows can build one and pass it in instead. FieldWriter appends
 * each field with its "_" and keeps the key of the first index that finds no entry, which the
 * builders return as FieldsResult. IsIncidentComplete is a separate check that the codes an
 * incident needs are set.
 */
#include "report/incident_lines.h"

#include <cstdint>

#include "report/decimal_text.h"
#include "settings/label_indent.h"

namespace pelka {
namespace {

constexpr char16_t kFullWidthLowLine = u'\uFF3F';

// Appends fields one by one, each followed by "_", and remembers the first
// field whose index does not name a row of its table.
class FieldWriter {
public:
    FieldWriter(const ReportCodes& codes, std::u16string& out) : codes_(codes), out_(out) {}

    // Appends the code, or nothing when codes_.code finds no entry; the "_" is written either way,
    // so a missing code still leaves the line with its full count of fields.
    void code(CodeTableId table, std::int32_t index, std::string_view key) {
        if (const std::u16string_view* code = found(codes_.code(table, index), key)) out_.append(*code);
        out_.push_back(u'_');
    }
    // Writes the whole label rather than its code, reading the settings' label list directly, so
    // the bounds check is made here: an index of -1 or one past the end gives an empty field and a
    // recorded fault.
    void label(CodeTableId table, std::int32_t index, std::string_view key) {
        const std::vector<std::u16string>& labels = codes_.settings().table(table).labels;
        const bool inside = index >= 0 && static_cast<std::size_t>(index) < labels.size();
        // For an outside index, null goes to found so that the fault is recorded; labels[index] is
        // read only when the index is inside.
        if (found(inside ? &labels[static_cast<std::size_t>(index)] : nullptr, key))
            out_.append(labels[static_cast<std::size_t>(index)]);
        out_.push_back(u'_');
    }
    // -1 is "none" and gives an empty field.
    void optionalCode(std::int32_t index, std::string_view key) {
        // Only -1 is skipped without a fault; any other index that complicationCode does not find
        // is recorded.
        if (index != -1) {
            if (const std::u16string_view* code = found(codes_.complicationCode(index), key)) out_.append(*code);
        }
        out_.push_back(u'_');
    }
    // No "_" is pushed here: the field's separator is left to appendNumberField, which keeps the
    // 26 fields of a case each ending in "_".
    void amount(std::int32_t value) { appendNumberField(out_, value); }
    void literal(std::u16string_view text) {
        out_.append(text);
        out_.push_back(u'_');
    }
    void freeText(std::u16string_view text) {
        EscapeFreeText(text, out_);
        out_.push_back(u'_');
    }
    // Pushes no "_", so the incident fields end without a trailing separator.
    void lastFreeText(std::u16string_view text) { EscapeFreeText(text, out_); }

    FieldsResult result() const { return FieldsResult{fault_}; }

private:
    template <typename Entry>
    const Entry* found(const Entry* entry, std::string_view key) {
        if (entry == nullptr && fault_.empty()) fault_ = key;
        return entry;
    }

    const ReportCodes& codes_;
    std::u16string& out_;
    // Views the key passed by the builders; each one passes a string literal, so the view outlives
    // the writer.
    std::string_view fault_;
};

}  // namespace

std::u16string_view LabelCode(std::u16string_view label) {
    label = trimIdeographicSpaces(label);
    const std::size_t colon = label.find(u':');
    if (colon == std::u16string_view::npos) return {};
    return label.substr(0, colon);
}

void EscapeFreeText(std::u16string_view text, std::u16string& out) {
    // "_" becomes U+FF3F, and any unit below 0x20 (TAB, CR, LF) becomes a space so a free text
    // cannot break the line. For example "a_b\n" gives "a＿b ".
    for (const char16_t c : text) out.push_back(c == u'_' ? kFullWidthLowLine : c < 0x20 ? u' ' : c);
}

// -1 marks an unset code. The eight codes are checked first, and the first one unset ends the
// check.
bool IsIncidentComplete(const IncidentTable& t, std::size_t k) {
    for (const auto* field :
         {&t.category1, &t.category2, &t.cause1, &t.cause2, &t.cause3, &t.outcome, &t.period, &t.prevention}) {
        if ((*field)[k] == -1) return false;
    }
    // Any cause other than row 0 needs no factors, matching the branch in BuildIncidentFields.
    if (t.cause1[k] != 0) return true;
    for (const auto* factor : {&t.a, &t.b, &t.c, &t.d, &t.e, &t.f, &t.g, &t.h, &t.x}) {
        if ((*factor)[k] == -1) return false;
    }
    return true;
}

// codes_[t] lines up index by index with settings.tables[t].labels, so code(table, index) is a
// plain lookup. The entries are views into the settings' strings, so the settings must outlive
// this object and stay unchanged.
ReportCodes::ReportCodes(const SurveySettings& settings) : settings_(settings) {
    for (std::size_t t = 0; t < codes_.size(); ++t) {
        for (const std::u16string& label : settings.tables[t].labels) codes_[t].push_back(LabelCode(label));
    }
    for (const std::u16string& entry : settings.complicationCodes) complicationCodes_.push_back(LabelCode(entry));
}

FieldsResult BuildCaseFields(const PatientTable& t, std::size_t k, const SurveySettings& s, std::u16string& out) {
    // The temporary ReportCodes lives until the end of the full expression, so the call can use
    // it; it is rebuilt on every call.
    return BuildCaseFields(t, k, ReportCodes(s), out);
}

FieldsResult BuildIncidentFields(const IncidentTable& t, std::size_t k, const SurveySettings& s, std::u16string& out) {
    return BuildIncidentFields(t, k, ReportCodes(s), out);
}

// The order of the calls is the column order of the case line: moving one moves a report column.
FieldsResult BuildCaseFields(const PatientTable& t, std::size_t k, const ReportCodes& codes, std::u16string& out) {
    constexpr CodeTableId site = CodeTableId::surgicalSite;
    constexpr CodeTableId unit = CodeTableId::bloodUnit;
    FieldWriter w(codes, out);
    w.code(CodeTableId::ageClass, t.AGE[k], "AGE");
    w.code(CodeTableId::sex, t.SEX[k], "SEX");
    // ASA-PS is written as its whole label, not its code.
    w.label(CodeTableId::asaPs, t.ASAPS[k], "ASAPS");
    w.code(site, t.PART1[k], "PART1");
    w.code(site, t.PART2[k], "PART2");
    w.code(CodeTableId::position, t.POSITION[k], "POSITION");
    w.code(CodeTableId::anaesthesiaMethod, t.ANESTHESIA[k], "ANESTHESIA");
    w.optionalCode(t.COMPLICATION1[k], "COMPLICATION1");
    w.optionalCode(t.COMPLICATION2[k], "COMPLICATION2");
    w.optionalCode(t.COMPLICATION3[k], "COMPLICATION3");
    // Each amount is followed by the code of its unit.
    w.amount(t.CRC[k]);
    w.code(unit, t.CRCUNIT[k], "CRCUNIT");
    w.amount(t.WB[k]);
    w.code(unit, t.WBUNIT[k], "WBUNIT");
    w.amount(t.FFP[k]);
    w.code(unit, t.FFPUNIT[k], "FFPUNIT");
    w.amount(t.PC[k]);
    w.code(unit, t.PCUNIT[k], "PCUNIT");
    w.amount(t.ABT[k]);
    w.code(unit, t.ABTUNIT[k], "ABTUNIT");
    w.amount(t.ALB5[k]);
    w.literal(u"1");  // albumin has no unit column; the survey fixes it
    w.freeText(t.OTHER[k]);
    w.amount(t.OTHERAMOUNT[k]);
    w.code(unit, t.OTHERUNIT[k], "OTHERUNIT");
    w.freeText(t.POSTSCRIPT[k]);
    return w.result();
}

// There are 20 fields: eight codes, nine factor fields and three postscripts, in this order.
FieldsResult BuildIncidentFields(const IncidentTable& t, std::size_t k, const ReportCodes& codes, std::u16string& out) {
    constexpr CodeTableId category = CodeTableId::incidentCategory;
    constexpr CodeTableId cause = CodeTableId::cause;
    constexpr CodeTableId level = CodeTableId::contributionLevel;
    FieldWriter w(codes, out);
    w.code(category, t.category1[k], "category1");
    w.code(category, t.category2[k], "category2");
    w.code(CodeTableId::onsetTime, t.period[k], "period");
    w.code(CodeTableId::preventability, t.prevention[k], "prevention");
    w.code(CodeTableId::outcomeClass, t.outcome[k], "outcome");
    w.code(cause, t.cause1[k], "cause1");
    w.code(cause, t.cause2[k], "cause2");
    w.code(cause, t.cause3[k], "cause3");
    // The nine factor fields are filled only when the first cause is row 0, the case
    // IsIncidentComplete also checks.
    if (t.cause1[k] == 0) {
        w.code(level, t.a[k], "a");
        w.code(level, t.b[k], "b");
        w.code(level, t.c[k], "c");
        w.code(level, t.d[k], "d");
        w.code(level, t.e[k], "e");
        w.code(level, t.f[k], "f");
        w.code(level, t.g[k], "g");
        w.code(level, t.h[k], "h");
        w.code(level, t.x[k], "x");
    } else {
        // Nine separators stand for the nine empty factor fields, so the postscripts stay in
        // fields 18 to 20 either way.
        out.append(u"_________");  // factors are asked only for causes of anaesthesia management
    }
    w.freeText(t.postscript1[k]);
    w.freeText(t.postscript2[k]);
    w.lastFreeText(t.postscript3[k]);
    return w.result();
}

}  // namespace pelka
