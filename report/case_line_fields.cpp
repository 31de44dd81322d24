#include "report/case_line_fields.h"

#include <cstdint>

#include "report/decimal_text.h"
#include "settings/label_indent.h"
#include "text/cp932.h"

namespace pelka {
namespace {

constexpr char16_t kFullWidthLowLine = u'\uFF3F';

// Appends fields one by one, each followed by "_", and remembers the first
// field whose index does not name a row of its table.
class FieldWriter {
public:
    FieldWriter(const ReportCodes& codes, std::string& out) : codes_(codes), out_(out) {}

    void code(CodeTableId table, std::int32_t index, std::string_view key) {
        if (const std::string* code = found(codes_.code(table, index), key)) out_.append(*code);
        out_.push_back('_');
    }
    void label(CodeTableId table, std::int32_t index, std::string_view key) {
        if (const std::string* label = found(codes_.label(table, index), key)) out_.append(*label);
        out_.push_back('_');
    }
    // -1 is "none" and gives an empty field.
    void optionalCode(std::int32_t index, std::string_view key) {
        if (index != -1) {
            if (const std::string* code = found(codes_.complicationCode(index), key)) out_.append(*code);
        }
        out_.push_back('_');
    }
    void amount(std::int32_t value) { appendNumberField(out_, value); }
    void literal(std::string_view ascii) {
        out_.append(ascii);
        out_.push_back('_');
    }
    void freeText(std::u16string_view text) {
        EscapeFreeText(text, out_);
        out_.push_back('_');
    }

    FieldsResult result() const { return FieldsResult{fault_}; }

private:
    template <typename Entry>
    const Entry* found(const Entry* entry, std::string_view key) {
        if (entry == nullptr && fault_.empty()) fault_ = key;
        return entry;
    }

    const ReportCodes& codes_;
    std::string& out_;
    std::string_view fault_;
};

}  // namespace

std::u16string_view LabelCode(std::u16string_view label) {
    label = trimIdeographicSpaces(label);
    const std::size_t colon = label.find(u':');
    if (colon == std::u16string_view::npos) return {};
    return label.substr(0, colon);
}

void EscapeFreeText(std::u16string_view text, std::string& out) {
    text::Cp932Encoder encoder;
    // Most free texts hold nothing to replace: they are encoded in runs
    // between the units that are replaced.
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c != u'_' && c >= 0x20) continue;
        encoder.encode(text.substr(from, i - from), out);
        if (c == u'_')
            encoder.encode(std::u16string_view(&kFullWidthLowLine, 1), out);
        else
            out.push_back(' ');
        from = i + 1;
    }
    encoder.encode(text.substr(from), out);
}

// Row 0 of the cause table, "A: 麻酔管理が原因": only for it does the survey
// ask the contributing factors.
bool causedByAnaesthesiaManagement(const IncidentTable& t, std::size_t k) { return t.cause1[k] == 0; }

bool IsIncidentComplete(const IncidentTable& t, std::size_t k) {
    const bool factorsAsked = causedByAnaesthesiaManagement(t, k);
    bool complete = true;
    forEachFieldStore<kIncidentFieldStores>([&](auto id) {
        constexpr ReportForm form = kIncidentFields[id].form;
        if constexpr (form == ReportForm::code || form == ReportForm::factor) {
            if (form == ReportForm::code || factorsAsked)
                complete = complete && (t.*kIncidentFieldStores[id].numbers)[k] != -1;
        }
    });
    return complete;
}

ReportCodes::ReportCodes(const SurveySettings& settings) {
    for (std::size_t t = 0; t < codes_.size(); ++t) {
        for (const std::u16string& label : settings.tables[t].labels) {
            codes_[t].push_back(text::encodeCp932(LabelCode(label)));
            labels_[t].push_back(text::encodeCp932(label));
        }
    }
    for (const std::u16string& entry : settings.complicationCodes)
        complicationCodes_.push_back(text::encodeCp932(LabelCode(entry)));
}

namespace {

// Writes field `id` of row k as its description says. A factor is written
// only when `factorsAsked`, else left empty.
template <const auto& Fields, const auto& Stores, typename Table, typename Id>
void writeField(FieldWriter& w, const Table& t, std::size_t k, Id id, bool factorsAsked) {
    constexpr FieldDescription field = Fields[id];
    constexpr auto& store = Stores[id];
    if constexpr (field.form == ReportForm::code) {
        w.code(field.table, (t.*store.numbers)[k], field.key);
    } else if constexpr (field.form == ReportForm::factor) {
        if (factorsAsked) {
            w.code(field.table, (t.*store.numbers)[k], field.key);
        } else {
            w.literal({});
        }
    } else if constexpr (field.form == ReportForm::label) {
        w.label(field.table, (t.*store.numbers)[k], field.key);
    } else if constexpr (field.form == ReportForm::complicationCode) {
        w.optionalCode((t.*store.numbers)[k], field.key);
    } else if constexpr (field.form == ReportForm::amount) {
        w.amount((t.*store.numbers)[k]);
    } else if constexpr (field.form == ReportForm::amountOfAlbumin) {
        w.amount((t.*store.numbers)[k]);
        w.literal("1");  // albumin has no unit column; the survey fixes it
    } else if constexpr (field.form == ReportForm::freeText) {
        w.freeText((t.*store.texts)[k]);
    } else {
        static_assert(field.form == ReportForm::none, "a field in a form the case line does not know");
    }
}

}  // namespace

FieldsResult BuildCaseFields(const PatientTable& t, std::size_t k, const ReportCodes& codes, std::string& out) {
    FieldWriter w(codes, out);
    forEachFieldStore<kCaseFieldStores>(
        [&](auto id) { writeField<kCaseFields, kCaseFieldStores>(w, t, k, id, false); });
    return w.result();
}

FieldsResult BuildIncidentFields(const IncidentTable& t, std::size_t k, const ReportCodes& codes, std::string& out) {
    const bool factorsAsked = causedByAnaesthesiaManagement(t, k);
    FieldWriter w(codes, out);
    forEachFieldStore<kIncidentFieldStores>(
        [&](auto id) { writeField<kIncidentFields, kIncidentFieldStores>(w, t, k, id, factorsAsked); });
    out.pop_back();  // the incident fields end the line: no "_" after the last
    return w.result();
}

}  // namespace pelka
