// SPDX-License-Identifier: MIT
#include "report/case_line_fields.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "report/decimal_text.h"
#include "settings/label_indent.h"
#include "text/cp932.h"

// Flattened, a line's fields are one straight run of code with the write
// position in a register, which the compiler would not make of so many
// calls on its own.
#if __has_cpp_attribute(gnu::flatten)
#define PELKA_FLATTEN [[gnu::flatten]]
#else
#define PELKA_FLATTEN
#endif

namespace pelka {
namespace {

// Albumin has no unit column; the survey fixes its unit.
constexpr std::string_view kAlbuminUnit = "1";

using FieldBlock = ReportCodes::FieldBlock;

// Writes `block` at `at` and returns the end of its field. A short field is
// moved as the whole block: the room of the line makes the write safe. With
// `kAllShort` the run has no long entry, and no field asks.
template <bool kAllShort>
char* putBlock(char* at, const FieldBlock& block) {
    if (kAllShort || block.size != 0) [[likely]] {
        std::memcpy(at, &block, sizeof block);
        return at + block.size;
    }
    const std::string_view entry = ReportCodes::longEntry(block);
    at = std::copy(entry.begin(), entry.end(), at);
    *at = '_';
    return at + 1;
}

// Writes fields one by one, each followed by "_", and remembers the first
// field whose index does not name a row of its table. The output makes room
// once for the most the fixed fields can take, the fields are written
// through a pointer with no check of their own, and finish() ends the output
// at what was written. A free text has no such bound: it is appended to the
// output itself, and the room made again behind it.
template <bool kAllShort>
class FieldWriter {
public:
    FieldWriter(const ReportCodes& codes, LineBytes& out, std::size_t room) : codes_(codes), out_(out), room_(room) {
        makeRoom();
    }

    void code(CodeTableId table, std::int32_t index, std::string_view key) {
        entry(codes_.codeBlocks(table), static_cast<std::uint32_t>(index), key);
    }
    void label(CodeTableId table, std::int32_t index, std::string_view key) {
        entry(codes_.labelBlocks(table), static_cast<std::uint32_t>(index), key);
    }
    // -1 is "none", row 0 of the blocks; the wrap-around of unsigned numbers
    // sends every other negative index beyond them.
    void optionalCode(std::int32_t index, std::string_view key) {
        entry(codes_.complicationBlocks(), static_cast<std::uint32_t>(index) + 1U, key);
    }
    void amount(std::int32_t value) {
        const ReportCodes::Blocks numbers = codes_.numberBlocks();
        const auto row = static_cast<std::uint32_t>(value);
        if (row < numbers.size()) [[likely]]
            at_ = putBlock<true>(at_, numbers[row]);  // numbers are short
        else
            at_ = putNumberField(at_, value);
    }
    // Three complications; most cases have none, -1 with every bit set.
    void threeOptionalCodes(std::int32_t first, std::int32_t second, std::int32_t third,
                            const std::array<std::string_view, 3>& keys) {
        if ((first & second & third) == -1) {
            std::memcpy(at_, "___", 3);
            at_ += 3;
        } else {
            optionalCode(first, keys[0]);
            optionalCode(second, keys[1]);
            optionalCode(third, keys[2]);
        }
    }
    // An amount and its blood unit, one block when both are small.
    void amountWithUnit(std::int32_t value, std::int32_t unit, std::string_view unitKey) {
        const auto amountRow = static_cast<std::uint32_t>(value);
        const auto unitRow = static_cast<std::uint32_t>(unit);
        if (amountRow < ReportCodes::kPairedAmountCount && unitRow < codes_.pairedUnitCount()) [[likely]] {
            const FieldBlock& pair = codes_.amountWithUnitBlocks()[amountRow * ReportCodes::kUnitStride + unitRow];
            at_ = putBlock<true>(at_, pair);  // made only when short
        } else {
            amount(value);
            code(CodeTableId::bloodUnit, unit, unitKey);
        }
    }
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
    // CR LF, within the kCopyWidth bytes the room holds past the fields.
    void lineEnd() {
        std::memcpy(at_, "\r\n", 2);
        at_ += 2;
    }

    FieldsResult finish() {
        out_.endAt(at_);
        return FieldsResult{fault_};
    }

private:
    // A negative index has turned into a number far beyond any table.
    void entry(ReportCodes::Blocks blocks, std::uint32_t row, std::string_view key) {
        if (row < blocks.size()) [[likely]] {
            at_ = putBlock<kAllShort>(at_, blocks[row]);
        } else {
            if (fault_.empty()) fault_ = key;
            *at_++ = '_';
        }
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

// The entries of a ReportCodes as they are encoded into its buffer, in
// groups (a table's codes, its labels, the amounts, ...) of consecutive
// entries.
class EntryList {
public:
    explicit EntryList(std::string& bytes) : bytes_(bytes) {}

    void startGroup() { groupStarts_.push_back(places_.size()); }
    void keep(std::u16string_view text) {
        const std::size_t offset = bytes_.size();
        encoder_.encode(text, bytes_);
        places_.push_back({offset, bytes_.size() - offset});
    }
    void keepBytes(std::string_view bytes) {
        places_.push_back({bytes_.size(), bytes.size()});
        bytes_.append(bytes);
    }
    // Entry `k` of group `group`; a copy, since the buffer moves as it grows.
    std::string entry(std::size_t group, std::size_t k) const {
        const EntryPlace place = places_[groupStarts_[group] + k];
        return bytes_.substr(place.offset, place.size);
    }
    const std::vector<EntryPlace>& places() const { return places_; }
    std::size_t groupStart(std::size_t group) const { return groupStarts_[group]; }
    std::size_t groupSize(std::size_t group) const { return groupStarts_[group + 1] - groupStarts_[group]; }

private:
    std::string& bytes_;
    text::Cp932Encoder encoder_;
    std::vector<EntryPlace> places_;
    std::vector<std::size_t> groupStarts_;
};

// The groups of EntryList in ReportCodes, in the order they are kept: the
// codes and then the labels of each table, the complications, the amounts,
// the amounts with their units.
constexpr std::size_t codeGroup(std::size_t table) { return 2 * table; }
constexpr std::size_t labelGroup(std::size_t table) { return 2 * table + 1; }
constexpr std::size_t kComplicationGroup = 2 * kCodeTableCount;
constexpr std::size_t kNumberGroup = kComplicationGroup + 1;
constexpr std::size_t kAmountWithUnitGroup = kNumberGroup + 1;

void keepTables(const SurveySettings& settings, EntryList& entries) {
    for (const CodeTable& table : settings.tables) {
        entries.startGroup();
        for (const std::u16string& label : table.labels) entries.keep(LabelCode(label));
        entries.startGroup();
        for (const std::u16string& label : table.labels) entries.keep(label);
    }
}

// Row 0 is "none", the empty field.
void keepComplications(const SurveySettings& settings, EntryList& entries) {
    entries.startGroup();
    entries.keep({});
    for (const std::u16string& entry : settings.complicationCodes) entries.keep(LabelCode(entry));
}

void keepNumbers(EntryList& entries) {
    entries.startGroup();
    for (std::uint32_t amount = 0; amount < ReportCodes::kNumberBlockCount; ++amount) {
        char digits[16];
        const char* const end = std::to_chars(digits, digits + sizeof digits, amount).ptr;
        entries.keepBytes(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
}

// A row of kUnitStride entries for each amount, its entries past the units
// of the table empty and never read.
void keepAmountsWithUnits(std::size_t unitCount, EntryList& entries) {
    entries.startGroup();
    const std::size_t units = codeGroup(static_cast<std::size_t>(CodeTableId::bloodUnit));
    for (std::uint32_t amount = 0; amount < ReportCodes::kPairedAmountCount; ++amount) {
        for (std::size_t unit = 0; unit < ReportCodes::kUnitStride; ++unit) {
            if (unit < unitCount)
                entries.keepBytes(entries.entry(kNumberGroup, amount) + '_' + entries.entry(units, unit));
            else
                entries.keepBytes({});
        }
    }
}

// An entry too long for a block: its field with the "_" takes more than the
// bytes before the count.
constexpr std::size_t kLongestInBlock = ReportCodes::kCopyWidth - 2;

// The block of the entry of `size` bytes at `bytes`, which stay where they are.
FieldBlock blockOf(const char* bytes, std::size_t size) {
    FieldBlock block{};
    if (size <= kLongestInBlock) {
        std::memcpy(block.bytes.data(), bytes, size);
        block.bytes[size] = '_';
        block.size = static_cast<std::uint8_t>(size + 1);
    } else {
        const auto size32 = static_cast<std::uint32_t>(size);
        std::memcpy(block.bytes.data(), &bytes, sizeof bytes);
        std::memcpy(block.bytes.data() + sizeof bytes, &size32, sizeof size32);
        block.size = 0;
    }
    return block;
}

bool isShort(const FieldBlock& block) { return block.size != 0; }

}  // namespace

std::string_view ReportCodes::longEntry(const FieldBlock& block) {
    const char* bytes = nullptr;
    std::uint32_t size = 0;
    std::memcpy(&bytes, block.bytes.data(), sizeof bytes);
    std::memcpy(&size, block.bytes.data() + sizeof bytes, sizeof size);
    return {bytes, size};
}

ReportCodes::ReportCodes(const SurveySettings& settings) {
    // Every entry is encoded first and its blocks made once the buffer is
    // whole, since a long entry's block points into it.
    EntryList entries(bytes_);
    const std::size_t unitCount = settings.table(CodeTableId::bloodUnit).labels.size();
    keepTables(settings, entries);
    keepComplications(settings, entries);
    keepNumbers(entries);
    keepAmountsWithUnits(unitCount, entries);
    entries.startGroup();  // the end of the last group

    blocks_.reserve(entries.places().size());
    for (const EntryPlace& place : entries.places())
        blocks_.push_back(blockOf(bytes_.data() + place.offset, place.size));
    const auto group = [&](std::size_t g) {
        return Blocks(blocks_).subspan(entries.groupStart(g), entries.groupSize(g));
    };
    for (std::size_t t = 0; t < kCodeTableCount; ++t) {
        codeBlocks_[t] = group(codeGroup(t));
        labelBlocks_[t] = group(labelGroup(t));
    }
    complicationBlocks_ = group(kComplicationGroup);
    numberBlocks_ = group(kNumberGroup);
    amountWithUnitBlocks_ = group(kAmountWithUnitGroup);
    // A pair too long for a block is written as two fields, and so are all.
    if (std::all_of(amountWithUnitBlocks_.begin(), amountWithUnitBlocks_.end(), isShort))
        pairedUnitCount_ = static_cast<std::uint32_t>(std::min<std::size_t>(unitCount, kUnitStride));
    allShort_ = writtenBlocksShort();
    caseFieldsRoom_ = fieldsRoom(kCaseFields);
    incidentFieldsRoom_ = fieldsRoom(kIncidentFields);
}

std::size_t ReportCodes::longest(Blocks blocks) {
    std::size_t most = 0;
    for (const FieldBlock& block : blocks)
        most = std::max<std::size_t>(most, block.size != 0 ? block.size : longEntry(block).size() + 1);
    return most;
}

// The blocks field `field` of a case line is written from; none for a
// field of another form.
ReportCodes::Blocks ReportCodes::blocksOf(const FieldDescription& field) const {
    const std::size_t table = static_cast<std::size_t>(field.table);
    switch (field.form) {
        case ReportForm::code:
        case ReportForm::factor: return codeBlocks_[table];
        case ReportForm::label: return labelBlocks_[table];
        case ReportForm::complicationCode: return complicationBlocks_;
        default: return {};
    }
}

// The most bytes field `field` of a case line can take with its "_".
std::size_t ReportCodes::fieldRoom(const FieldDescription& field) const {
    switch (field.form) {
        case ReportForm::none: return 0;
        case ReportForm::code:
        case ReportForm::factor:
        case ReportForm::label:
        case ReportForm::complicationCode: return longest(blocksOf(field));
        case ReportForm::amount: return kMostNumberFieldBytes;
        case ReportForm::amountOfAlbumin: return kMostNumberFieldBytes + kAlbuminUnit.size() + 1;
        case ReportForm::freeText: return 1;  // the text itself is appended apart
    }
    return 0;
}

// Only the tables the lines are written from count: the whole labels of
// most tables are long, but no line holds them.
bool ReportCodes::writtenBlocksShort() const {
    const auto fieldShort = [&](const FieldDescription& field) {
        const Blocks blocks = blocksOf(field);
        return std::all_of(blocks.begin(), blocks.end(), isShort);
    };
    return std::all_of(kCaseFields.begin(), kCaseFields.end(), fieldShort) &&
           std::all_of(kIncidentFields.begin(), kIncidentFields.end(), fieldShort);
}

template <std::size_t N>
std::size_t ReportCodes::fieldsRoom(const std::array<FieldDescription, N>& fields) const {
    std::size_t room = kCopyWidth;
    for (const FieldDescription& field : fields) room += fieldRoom(field);
    return room;
}

namespace {

// An amount whose next field is its blood unit: the two are written together.
template <std::size_t N>
constexpr bool startsAmountWithUnit(const std::array<FieldDescription, N>& fields, std::size_t id) {
    return id + 1 < N && fields[id].form == ReportForm::amount && fields[id + 1].form == ReportForm::code &&
           fields[id + 1].table == CodeTableId::bloodUnit;
}

// The first of three complications in a row: the three are written together.
template <std::size_t N>
constexpr bool startsThreeComplications(const std::array<FieldDescription, N>& fields, std::size_t id) {
    const auto complication = [&](std::size_t k) { return fields[k].form == ReportForm::complicationCode; };
    return id + 2 < N && (id == 0 || !complication(id - 1)) && complication(id) && complication(id + 1) &&
           complication(id + 2);
}

// Writes field `id` of row k as its description says. A factor is written
// only when `factorsAsked`, else left empty.
template <const auto& Fields, const auto& Stores, typename Writer, typename Table, typename Id>
void writeField(Writer& w, const Table& t, std::size_t k, Id id, bool factorsAsked) {
    constexpr FieldDescription field = Fields[id];
    constexpr auto& store = Stores[id];
    if constexpr (id > 0 && startsAmountWithUnit(Fields, id - 1)) {
        // written with its amount
    } else if constexpr ((id > 0 && startsThreeComplications(Fields, id - 1)) ||
                         (id > 1 && startsThreeComplications(Fields, id - 2))) {
        // written with the first of the three
    } else if constexpr (startsThreeComplications(Fields, id)) {
        constexpr auto& second = Stores[id + 1];
        constexpr auto& third = Stores[id + 2];
        w.threeOptionalCodes((t.*store.numbers)[k], (t.*second.numbers)[k], (t.*third.numbers)[k],
                             {field.key, Fields[id + 1].key, Fields[id + 2].key});
    } else if constexpr (field.form == ReportForm::code) {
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
    } else if constexpr (field.form == ReportForm::amount && startsAmountWithUnit(Fields, id)) {
        constexpr auto& unitStore = Stores[id + 1];
        w.amountWithUnit((t.*store.numbers)[k], (t.*unitStore.numbers)[k], Fields[id + 1].key);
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

template <typename Writer>
void putCaseFields(Writer& w, const PatientTable& t, std::size_t k) {
    forEachFieldStore<kCaseFieldStores>(
        [&](auto id) { writeField<kCaseFields, kCaseFieldStores>(w, t, k, id, false); });
}

template <bool kAllShort>
PELKA_FLATTEN FieldsResult writeCaseFields(const PatientTable& t, std::size_t k, const ReportCodes& codes,
                                           LineBytes& out) {
    FieldWriter<kAllShort> w(codes, out, codes.caseFieldsRoom());
    putCaseFields(w, t, k);
    return w.finish();
}

// The lines one after another in one loop: no call, and the room is looked
// at once a line.
template <bool kAllShort>
PELKA_FLATTEN std::optional<RowFault> writeUntakenLines(const PatientTable& t, std::size_t first, std::size_t last,
                                                        const CaseLinks& links, const ReportCodes& codes,
                                                        LineBytes& out) {
    for (std::size_t k = first; k < last; ++k) {
        if (links.isTaken(k)) continue;
        FieldWriter<kAllShort> w(codes, out, codes.caseFieldsRoom());
        putCaseFields(w, t, k);
        w.lineEnd();
        if (const FieldsResult r = w.finish(); !r.ok()) [[unlikely]]
            return RowFault{k, r.outOfTableKey};
    }
    return std::nullopt;
}

template <bool kAllShort>
PELKA_FLATTEN FieldsResult writeIncidentFields(const IncidentTable& t, std::size_t k, const ReportCodes& codes,
                                               LineBytes& out) {
    const bool factorsAsked = causedByAnaesthesiaManagement(t, k);
    FieldWriter<kAllShort> w(codes, out, codes.incidentFieldsRoom());
    forEachFieldStore<kIncidentFieldStores>(
        [&](auto id) { writeField<kIncidentFields, kIncidentFieldStores>(w, t, k, id, factorsAsked); });
    w.dropLastSeparator();
    return w.finish();
}

}  // namespace

FieldsResult BuildCaseFields(const PatientTable& t, std::size_t k, const ReportCodes& codes, LineBytes& out) {
    return codes.allShort() ? writeCaseFields<true>(t, k, codes, out) : writeCaseFields<false>(t, k, codes, out);
}

std::optional<RowFault> BuildUntakenCaseLines(const PatientTable& t, std::size_t first, std::size_t last,
                                              const CaseLinks& links, const ReportCodes& codes, LineBytes& out) {
    return codes.allShort() ? writeUntakenLines<true>(t, first, last, links, codes, out)
                            : writeUntakenLines<false>(t, first, last, links, codes, out);
}

FieldsResult BuildIncidentFields(const IncidentTable& t, std::size_t k, const ReportCodes& codes, LineBytes& out) {
    return codes.allShort() ? writeIncidentFields<true>(t, k, codes, out)
                            : writeIncidentFields<false>(t, k, codes, out);
}

}  // namespace pelka
