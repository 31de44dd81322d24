#include "report/case_line_fields.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "report/decimal_text.h"
#include "settings/label_indent.h"
#include "text/cp932.h"

namespace pelka {
namespace {

// Albumin has no unit column; the survey fixes its unit.
constexpr std::string_view kAlbuminUnit = "1";

// Copies `bytes`, an entry of ReportCodes, to `at` and returns its end. An
// entry of up to kCopyWidth bytes is copied as one whole block: the spare
// bytes behind the entries make the read safe, the room of the line the
// write, and what lands past the entry is overwritten or cut off.
char* putEntry(char* at, std::string_view bytes) {
    if (bytes.size() <= ReportCodes::kCopyWidth)
        std::memcpy(at, bytes.data(), ReportCodes::kCopyWidth);
    else
        std::memcpy(at, bytes.data(), bytes.size());
    return at + bytes.size();
}

// Writes fields one by one, each followed by "_", and remembers the first
// field whose index does not name a row of its table. The output makes room
// once for the most the fixed fields can take, the fields are written
// through a pointer with no check of their own, and finish() ends the output
// at what was written. A free text has no such bound: it is appended to the
// output itself, and the room made again behind it.
class FieldWriter {
public:
    FieldWriter(const ReportCodes& codes, LineBytes& out, std::size_t room) : codes_(codes), out_(out), room_(room) {
        makeRoom();
    }

    void code(CodeTableId table, std::int32_t index, std::string_view key) { entry(codes_.code(table, index), key); }
    void label(CodeTableId table, std::int32_t index, std::string_view key) { entry(codes_.label(table, index), key); }
    // -1 is "none" and gives an empty field.
    void optionalCode(std::int32_t index, std::string_view key) {
        if (index == -1)
            *at_++ = '_';
        else
            entry(codes_.complicationCode(index), key);
    }
    void amount(std::int32_t value) { at_ = putNumberField(at_, value); }
    void literal(std::string_view ascii) {
        at_ = std::copy(ascii.begin(), ascii.end(), at_);
        *at_++ = '_';
    }
    // `bytes` are already in the report's form (text/free_text.h).
    void freeText(std::string_view bytes) {
        if (!bytes.empty()) {  // most free texts are empty
            out_.endAt(at_);
            out_.append(bytes);
            makeRoom();
        }
        *at_++ = '_';
    }
    // The incident fields end the line: no "_" after the last.
    void dropLastSeparator() { --at_; }

    FieldsResult finish() {
        out_.endAt(at_);
        return FieldsResult{fault_};
    }

private:
    void entry(const std::string_view* bytes, std::string_view key) {
        if (bytes != nullptr)
            at_ = putEntry(at_, *bytes);
        else if (fault_.empty())
            fault_ = key;
        *at_++ = '_';
    }
    void makeRoom() { at_ = out_.room(room_); }

    const ReportCodes& codes_;
    LineBytes& out_;
    const std::size_t room_;
    char* at_ = nullptr;
    std::string_view fault_;
};

}  // namespace

std::u16string_view LabelCode(std::u16string_view label) {
    label = trimIdeographicSpaces(label);
    const std::size_t colon = label.find(u':');
    if (colon == std::u16string_view::npos) return {};
    return label.substr(0, colon);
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

namespace {
// Where an entry lies in ReportCodes' buffer while the buffer still grows.
struct EntryPlace {
    std::size_t offset;
    std::size_t size;
};
}  // namespace

ReportCodes::ReportCodes(const SurveySettings& settings) {
    std::array<std::vector<EntryPlace>, kCodeTableCount> codePlaces;
    std::array<std::vector<EntryPlace>, kCodeTableCount> labelPlaces;
    std::vector<EntryPlace> complicationPlaces;
    text::Cp932Encoder encoder;
    const auto keep = [&](std::u16string_view text, std::vector<EntryPlace>& places) {
        const std::size_t offset = bytes_.size();
        encoder.encode(text, bytes_);
        places.push_back({offset, bytes_.size() - offset});
    };
    for (std::size_t t = 0; t < codes_.size(); ++t) {
        for (const std::u16string& label : settings.tables[t].labels) {
            keep(LabelCode(label), codePlaces[t]);
            keep(label, labelPlaces[t]);
        }
    }
    for (const std::u16string& entry : settings.complicationCodes) keep(LabelCode(entry), complicationPlaces);
    bytes_.append(kCopyWidth, '\0');

    // The buffer is whole: the entries can point into it.
    const auto point = [&](const std::vector<EntryPlace>& places, Entries& entries) {
        for (const EntryPlace& place : places) entries.emplace_back(bytes_.data() + place.offset, place.size);
    };
    for (std::size_t t = 0; t < codes_.size(); ++t) {
        point(codePlaces[t], codes_[t]);
        point(labelPlaces[t], labels_[t]);
    }
    point(complicationPlaces, complicationCodes_);
    caseFieldsRoom_ = fieldsRoom(kCaseFields);
    incidentFieldsRoom_ = fieldsRoom(kIncidentFields);
}

std::size_t ReportCodes::longest(const Entries& entries) const {
    std::size_t most = 0;
    for (const std::string_view entry : entries) most = std::max(most, entry.size());
    return most;
}

// The most bytes field `field` of a case line can take with its "_".
std::size_t ReportCodes::fieldRoom(const FieldDescription& field) const {
    const std::size_t table = static_cast<std::size_t>(field.table);
    switch (field.form) {
        case ReportForm::none: return 0;
        case ReportForm::code:
        case ReportForm::factor: return longest(codes_[table]) + 1;
        case ReportForm::label: return longest(labels_[table]) + 1;
        case ReportForm::complicationCode: return longest(complicationCodes_) + 1;
        case ReportForm::amount: return kMostNumberFieldBytes;
        case ReportForm::amountOfAlbumin: return kMostNumberFieldBytes + kAlbuminUnit.size() + 1;
        case ReportForm::freeText: return 1;  // the text itself is appended apart
    }
    return 0;
}

template <std::size_t N>
std::size_t ReportCodes::fieldsRoom(const std::array<FieldDescription, N>& fields) const {
    std::size_t room = kCopyWidth;
    for (const FieldDescription& field : fields) room += fieldRoom(field);
    return room;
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
        w.literal(kAlbuminUnit);
    } else if constexpr (field.form == ReportForm::freeText) {
        w.freeText((t.*store.texts)[k]);
    } else {
        static_assert(field.form == ReportForm::none, "a field in a form the case line does not know");
    }
}

}  // namespace

FieldsResult BuildCaseFields(const PatientTable& t, std::size_t k, const ReportCodes& codes, LineBytes& out) {
    FieldWriter w(codes, out, codes.caseFieldsRoom());
    forEachFieldStore<kCaseFieldStores>(
        [&](auto id) { writeField<kCaseFields, kCaseFieldStores>(w, t, k, id, false); });
    return w.finish();
}

FieldsResult BuildIncidentFields(const IncidentTable& t, std::size_t k, const ReportCodes& codes, LineBytes& out) {
    const bool factorsAsked = causedByAnaesthesiaManagement(t, k);
    FieldWriter w(codes, out, codes.incidentFieldsRoom());
    forEachFieldStore<kIncidentFieldStores>(
        [&](auto id) { writeField<kIncidentFields, kIncidentFieldStores>(w, t, k, id, factorsAsked); });
    w.dropLastSeparator();
    return w.finish();
}

}  // namespace pelka
