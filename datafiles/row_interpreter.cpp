#include "datafiles/row_interpreter.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "datafiles/data_file_reader.h"
#include "datafiles/lookups.h"
#include "datafiles/operation_date.h"
#include "settings/catalogue.h"
#include "text/numbers.h"

namespace pelka {
namespace {

using Fields = std::span<const std::u16string_view>;

// ---- What each column item means ---------------------------------------------

// A column item as the interpretation uses it: the rule, table and mark of
// its description and the member of the record it fills.
template <typename Record>
struct Item {
    FieldRule rule;
    std::int32_t Record::*number;  // number and code items
    std::u16string Record::*text;  // text items
    CodeTableId table;
    std::u16string_view mark;  // empty: a failed lookup is not a fault
};

template <typename Record, typename Table, std::size_t N>
constexpr std::array<Item<Record>, N> interpretedItems(const std::array<FieldDescription, N>& fields,
                                                        const std::array<FieldStore<Record, Table>, N>& stores) {
    std::array<Item<Record>, N> items{};
    for (std::size_t id = 0; id < N; ++id)
        items[id] = {fields[id].rule, stores[id].number, stores[id].text, fields[id].table, fields[id].mark};
    return items;
}

using PatientItem = Item<PatientRecord>;
using IncidentItem = Item<IncidentRecord>;
constexpr auto kPatientItems = interpretedItems(kCaseFields, kCaseFieldStores);
constexpr auto kIncidentItems = interpretedItems(kIncidentFields, kIncidentFieldStores);

template <typename Table>
const auto* itemFor(const Table& items, std::int32_t id) {
    return id >= 0 && static_cast<std::size_t>(id) < items.size() ? &items[static_cast<std::size_t>(id)] : nullptr;
}

bool hasDigit(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return text::digitValue(c) >= 0; });
}

// Fields past the end of the line read as empty.
bool anyFieldIn(Fields fields, std::size_t start, std::size_t count) {
    if (start >= fields.size()) return false;
    const auto first = fields.begin() + static_cast<std::ptrdiff_t>(start);
    const auto last = fields.begin() + static_cast<std::ptrdiff_t>(std::min(fields.size(), start + count));
    return std::any_of(first, last, [](std::u16string_view f) { return !f.empty(); });
}

// ---- One line's working state -----------------------------------------------
// The pending texts are views into the line being read: a lower level waits
// there until the level above it has been read, so columns may stand in any
// order.

struct PatientLine {
    PatientRecord record;
    std::u16string_view pendingPart2;
};

struct IncidentLine {
    IncidentRecord record;
    std::u16string_view pendingCategory2;
    std::u16string_view pendingCause2;
    std::u16string_view pendingCause3;
};

}  // namespace

struct RowInterpreter::Impl {
    explicit Impl(const SurveySettings& s)
        : settings(s),
          singleFile(s.useIncidentFile == 0),
          delimiter(s.delimiter.empty() ? std::u16string_view(u",") : std::u16string_view(s.delimiter)) {
        for (std::size_t t = 0; t < tables.size(); ++t) tables[t] = IndexedCodeTable(s.tables[t]);
        findFixedFields();
    }

    // The fields of the operation date, the patient number and the incident
    // block as patientRow reads them (with several columns of one item the
    // last one decides), and how many fields a case line and an incident
    // line use: the splitter stops there.
    void findFixedFields() {
        const std::size_t incidentEntries = settings.incidentColumns.columnItems.size();
        blockCount = incidentEntries > 1 ? incidentEntries - 1 : 0;
        std::size_t p = 0;
        for (const std::int32_t id : settings.patientColumns.columnItems) {
            const PatientItem* item = itemFor(kPatientItems, id);
            if (item == nullptr || item->rule != FieldRule::incidentBlock) {
                if (item != nullptr && item->rule == FieldRule::date) dateField = p;
                if (id == patient_item::patientNumber) numberField = p;
                ++p;
            } else if (singleFile) {
                blockField = p;
                p += blockCount;
            }
        }
        patientFieldCount = p;
        incidentFieldCount = incidentEntries;
    }

    // A line that the year filter leaves out, read no further than its date,
    // its number and whether its incident block holds anything.
    LineVerdict leftOut(std::u16string_view line, bool firstLine, CalendarDate date) const {
        LineVerdict verdict;
        const std::u16string_view dateText = dateField ? fieldOrEmpty(fields, *dateField) : std::u16string_view();
        if (line.empty())
            verdict.kind = LineVerdict::Kind::empty;
        else if (date.isDate())
            verdict.kind = LineVerdict::Kind::otherYear, verdict.year = date.year;
        else if (firstLine && !dateText.empty() && !hasDigit(dateText))
            verdict.kind = LineVerdict::Kind::itemNames;
        else
            verdict.kind = LineVerdict::Kind::noDate;
        verdict.carriesIncident = singleFile && blockField && anyFieldIn(fields, *blockField, blockCount);
        // The number serves to list the line or its incident, or to tell the
        // incidents of a separate file apart: the lines of other years of a
        // single file, the most of all, are not read for it.
        const bool numberWanted = verdict.kind == LineVerdict::Kind::noDate || verdict.carriesIncident || !singleFile;
        if (numberField && numberWanted) verdict.patientNumber = text::readInteger(fieldOrEmpty(fields, *numberField));
        return verdict;
    }

    // Keeps the value that made a mark, when the run asked for them.
    void noteFound(FoundValue::Of of, std::u16string_view mark, std::optional<CodeTableId> table,
                   std::u16string_view value) {
        if (found == nullptr) return;
        const std::size_t row = of == FoundValue::Of::caseRow ? caseRowIndex : incidentRowIndex;
        found->push_back(FoundValue{of, row, 0, mark, table, std::u16string(value)});
    }

    const IndexedCodeTable& table(CodeTableId id) const { return tables[static_cast<std::size_t>(id)]; }

    // Without tables the line is only observed: its records are dropped.
    LineVerdict patientRow(std::u16string_view line, PatientTable* patients, IncidentTable* incidents,
                           std::optional<std::int32_t> onlyYear, bool firstLine);
    std::int32_t incidentRow(Fields fields, std::int32_t casePatientNumber, std::int64_t caseRow,
                             IncidentTable* incidents);

    void tell(bool incidentItem, std::int32_t item, CodeTableId id, LookupKind lookup, std::u16string_view value,
              int parentRow, int row, bool faultWhenNone = true) const {
        if (observer != nullptr)
            observer->codedValue({incidentItem, item, id, lookup, value, parentRow, row, faultWhenNone});
    }
    // A lower level still waiting when the line ends was never looked up.
    void tellUnresolved(const PatientLine& line) const;
    void tellUnresolved(const IncidentLine& line) const;

    void applyPatientItem(const PatientItem& item, std::u16string_view value, PatientLine& line);
    void surgicalSite2(std::u16string_view value, PatientLine& line);
    void applyIncidentItem(const IncidentItem& item, std::u16string_view value, std::int32_t casePatientNumber,
                           IncidentLine& line);
    // Stores a lookup result; -1 marks the row when the item has a mark. The
    // marking, rare on real data, stays out of the line of every lookup.
    void storeIncidentCode(const IncidentItem& item, IncidentRecord& record, std::u16string_view value, int row) {
        record.*item.number = row;
        if (row < 0 && !item.mark.empty()) markIncident(item, record, value);
    }
    void markIncident(const IncidentItem& item, IncidentRecord& record, std::u16string_view value);
    void category2(std::u16string_view value, IncidentLine& line);
    void cause2(std::u16string_view value, IncidentLine& line);
    void cause3(std::u16string_view value, IncidentLine& line);
    void storePatientCode(const PatientItem& item, PatientRecord& record, std::u16string_view value, int row) {
        record.*item.number = row;
        if (row < 0 && !item.mark.empty()) markPatient(item, record, value);
    }
    void markPatient(const PatientItem& item, PatientRecord& record, std::u16string_view value);
    void collectIncidentBlock(std::size_t start, std::size_t count);

    const SurveySettings& settings;
    const bool singleFile;
    const std::u16string_view delimiter;
    std::array<IndexedCodeTable, kCodeTableCount> tables;
    std::optional<std::size_t> dateField;
    std::size_t patientFieldCount = 0;
    std::size_t incidentFieldCount = 0;
    std::optional<std::size_t> numberField;
    std::optional<std::size_t> blockField;
    std::size_t blockCount = 0;
    FoundValues* found = nullptr;
    std::size_t caseRowIndex = 0;      // the rows being interpreted, for found values
    std::size_t incidentRowIndex = 0;
    // Reused from line to line so that reading allocates only for what it keeps.
    std::vector<std::u16string_view> fields;
    std::vector<std::u16string_view> incidentFields;
    std::u16string dateScratch;
    CodedValueObserver* observer = nullptr;  // set only while a line is observed
};

namespace {

std::int32_t itemId(const PatientItem& item) { return static_cast<std::int32_t>(&item - kPatientItems.data()); }
std::int32_t itemId(const IncidentItem& item) { return static_cast<std::int32_t>(&item - kIncidentItems.data()); }

// Sets the observer for one call and clears it again, whatever happens.
class Observing {
public:
    Observing(CodedValueObserver*& slot, CodedValueObserver& observer) : slot_(slot) { slot_ = &observer; }
    ~Observing() { slot_ = nullptr; }
    Observing(const Observing&) = delete;
    Observing& operator=(const Observing&) = delete;

private:
    CodedValueObserver*& slot_;
};

}  // namespace

void RowInterpreter::Impl::tellUnresolved(const PatientLine& line) const {
    if (observer == nullptr) return;
    if (line.record.PART1 < 0 && !line.pendingPart2.empty())
        tell(false, patient_item::part2, CodeTableId::surgicalSite, LookupKind::subLevel, line.pendingPart2, -1, -1);
}

void RowInterpreter::Impl::tellUnresolved(const IncidentLine& line) const {
    if (observer == nullptr) return;
    const IncidentRecord& record = line.record;
    if (record.category1 < 0 && !line.pendingCategory2.empty())
        tell(true, incident_item::category2, CodeTableId::incidentCategory, LookupKind::subLevel,
             line.pendingCategory2, -1, -1);
    if (record.cause1 < 0 && !line.pendingCause2.empty())
        tell(true, incident_item::cause2, CodeTableId::cause, LookupKind::secondLevel, line.pendingCause2, -1, -1);
    if (record.cause2 < 0 && !line.pendingCause3.empty())
        tell(true, incident_item::cause3, CodeTableId::cause, LookupKind::thirdLevel, line.pendingCause3, -1, -1);
}

LineVerdict RowInterpreter::Impl::patientRow(std::u16string_view line, PatientTable* patients,
                                             IncidentTable* incidents, std::optional<std::int32_t> onlyYear,
                                             bool firstLine) {
    splitFieldsInto(line, delimiter, fields, patientFieldCount);
    if (onlyYear) {
        const CalendarDate date = dateField ? readOperationDate(fieldOrEmpty(fields, *dateField), dateScratch) : CalendarDate{};
        if (!date.isDate() || date.year != *onlyYear) return leftOut(line, firstLine, date);
    }
    caseRowIndex = patients != nullptr ? patients->rowCount() : 0;
    PatientLine state;
    std::optional<std::size_t> blockStart;
    std::size_t p = 0;
    for (const std::int32_t id : settings.patientColumns.columnItems) {
        const PatientItem* item = itemFor(kPatientItems, id);
        if (item == nullptr) {
            ++p;  // a skipped column, or an id that means nothing
        } else if (item->rule != FieldRule::incidentBlock) {
            applyPatientItem(*item, fieldOrEmpty(fields, p), state);
            ++p;
        } else if (singleFile) {
            blockStart = p;
            p += blockCount;
        }
    }
    tellUnresolved(state);
    const std::int32_t patientNumber = state.record.patientNumber;
    if (observer != nullptr) observer->caseLineEnd(patientNumber);
    if (patients != nullptr) patients->append(std::move(state.record));
    // Without a block entry the line has no incident columns. The fields
    // inserted for the linked number are empty, so the block alone decides.
    if (!singleFile || !blockStart || !anyFieldIn(fields, *blockStart, blockCount)) return {};

    collectIncidentBlock(*blockStart, blockCount);
    const std::int64_t caseRow = patients != nullptr ? static_cast<std::int64_t>(patients->rowCount()) - 1 : -1;
    incidentRow(incidentFields, patientNumber, caseRow, incidents);
    return {};
}

// The block has no column for the linked patient number: an empty field at
// each such entry lines the block up with the incident column map, as if
// inserted there in increasing position. Built in one pass, since a damaged
// settings file may hold any number of such entries and inserting each would
// cost the square of their number on every line.
void RowInterpreter::Impl::collectIncidentBlock(std::size_t start, std::size_t count) {
    incidentFields.clear();
    const auto& entries = settings.incidentColumns.columnItems;
    std::size_t next = 0;  // the first block field not yet placed
    for (const std::int32_t entry : entries) {
        if (entry == incident_item::patientNumber) {
            incidentFields.emplace_back();
        } else if (next < count) {
            incidentFields.push_back(fieldOrEmpty(fields, start + next++));
        }
    }
    for (; next < count; ++next) incidentFields.push_back(fieldOrEmpty(fields, start + next));
}

void RowInterpreter::Impl::applyPatientItem(const PatientItem& item, std::u16string_view value, PatientLine& line) {
    PatientRecord& record = line.record;
    switch (item.rule) {
        case FieldRule::number: record.*item.number = text::readInteger(value); break;
        case FieldRule::text: (record.*item.text).assign(value); break;  // an empty text allocates nothing
        case FieldRule::date:
            record.operationDate = readOperationDate(value, dateScratch);
            if (!record.operationDate.isDate()) {
                record.errorText.append(item.mark);
                noteFound(FoundValue::Of::caseRow, item.mark, std::nullopt, value);
            }
            break;
        case FieldRule::code: {
            const int row = table(item.table).findRow(value);
            tell(false, itemId(item), item.table, LookupKind::plain, value, -1, row, !item.mark.empty());
            storePatientCode(item, record, value, row);
            break;
        }
        case FieldRule::site1: {
            const int row = table(item.table).topLevelLookup(value);
            tell(false, itemId(item), item.table, LookupKind::topLevel, value, -1, row);
            storePatientCode(item, record, value, row);
            if (!line.pendingPart2.empty()) surgicalSite2(line.pendingPart2, line);
            break;
        }
        case FieldRule::site2: surgicalSite2(value, line); break;
        case FieldRule::incidentBlock:  // read by patientRow as a whole
        case FieldRule::linkedPatient:  // the rules of incident items
        case FieldRule::category1:
        case FieldRule::category2:
        case FieldRule::cause1:
        case FieldRule::cause2:
        case FieldRule::cause3: break;
    }
}

void RowInterpreter::Impl::markPatient(const PatientItem& item, PatientRecord& record, std::u16string_view value) {
    record.errorText.append(item.mark);
    noteFound(FoundValue::Of::caseRow, item.mark, item.table, value);
}

void RowInterpreter::Impl::surgicalSite2(std::u16string_view value, PatientLine& line) {
    PatientRecord& record = line.record;
    if (record.PART1 < 0) {
        line.pendingPart2 = value;
        return;
    }
    const PatientItem& item = kPatientItems[patient_item::part2];
    const int row = table(item.table).subLevelLookup(value, record.PART1);
    tell(false, patient_item::part2, item.table, LookupKind::subLevel, value, record.PART1, row);
    storePatientCode(item, record, value, row);
}

std::int32_t RowInterpreter::Impl::incidentRow(Fields fields, std::int32_t casePatientNumber, std::int64_t caseRow,
                                               IncidentTable* incidents) {
    incidentRowIndex = incidents != nullptr ? incidents->rowCount() : 0;
    IncidentLine state;
    state.record.caseRow = caseRow;
    const auto& entries = settings.incidentColumns.columnItems;
    for (std::size_t j = 0; j < entries.size(); ++j) {
        if (const IncidentItem* item = itemFor(kIncidentItems, entries[j])) {
            applyIncidentItem(*item, fieldOrEmpty(fields, j), casePatientNumber, state);
        }
    }
    tellUnresolved(state);
    const std::int32_t patientNumber = state.record.patientNumber;
    if (incidents != nullptr) incidents->append(std::move(state.record));
    return patientNumber;
}

void RowInterpreter::Impl::applyIncidentItem(const IncidentItem& item, std::u16string_view value,
                                             std::int32_t casePatientNumber, IncidentLine& line) {
    IncidentRecord& record = line.record;
    switch (item.rule) {
        case FieldRule::linkedPatient:
            record.patientNumber = singleFile ? casePatientNumber : text::readInteger(value);
            break;
        case FieldRule::code: {
            const int row = table(item.table).findRow(value);
            tell(true, itemId(item), item.table, LookupKind::plain, value, -1, row, !item.mark.empty());
            storeIncidentCode(item, record, value, row);
            break;
        }
        case FieldRule::text: (record.*item.text).assign(value); break;
        case FieldRule::category1: {
            const int row = table(item.table).topLevelLookup(value);
            tell(true, itemId(item), item.table, LookupKind::topLevel, value, -1, row);
            storeIncidentCode(item, record, value, row);
            if (!line.pendingCategory2.empty()) category2(line.pendingCategory2, line);
            break;
        }
        case FieldRule::category2: category2(value, line); break;
        case FieldRule::cause1: {
            const int row = table(item.table).topLevelLookup(value);
            tell(true, itemId(item), item.table, LookupKind::topLevel, value, -1, row);
            storeIncidentCode(item, record, value, row);
            if (!line.pendingCause2.empty()) cause2(line.pendingCause2, line);
            break;
        }
        case FieldRule::cause2: cause2(value, line); break;
        case FieldRule::cause3: cause3(value, line); break;
        case FieldRule::number:  // the rules of case items
        case FieldRule::date:
        case FieldRule::site1:
        case FieldRule::site2:
        case FieldRule::incidentBlock: break;
    }
}

void RowInterpreter::Impl::markIncident(const IncidentItem& item, IncidentRecord& record, std::u16string_view value) {
    record.errorText.append(item.mark);
    noteFound(FoundValue::Of::incident, item.mark, item.table, value);
}

void RowInterpreter::Impl::category2(std::u16string_view value, IncidentLine& line) {
    IncidentRecord& record = line.record;
    if (record.category1 < 0) {
        line.pendingCategory2 = value;
        return;
    }
    const IncidentItem& item = kIncidentItems[incident_item::category2];
    const int row = table(item.table).subLevelLookup(value, record.category1);
    tell(true, incident_item::category2, item.table, LookupKind::subLevel, value, record.category1, row);
    storeIncidentCode(item, record, value, row);
}

void RowInterpreter::Impl::cause2(std::u16string_view value, IncidentLine& line) {
    IncidentRecord& record = line.record;
    if (record.cause1 < 0) {
        line.pendingCause2 = value;
        return;
    }
    const IncidentItem& item = kIncidentItems[incident_item::cause2];
    const int row = table(item.table).secondLevelLookup(value, record.cause1);
    tell(true, incident_item::cause2, item.table, LookupKind::secondLevel, value, record.cause1, row);
    storeIncidentCode(item, record, value, row);
    if (!line.pendingCause3.empty()) cause3(line.pendingCause3, line);
}

void RowInterpreter::Impl::cause3(std::u16string_view value, IncidentLine& line) {
    IncidentRecord& record = line.record;
    if (record.cause2 < 0) {
        line.pendingCause3 = value;
        return;
    }
    const IncidentItem& item = kIncidentItems[incident_item::cause3];
    const int row = table(item.table).thirdLevelLookup(value, record.cause2);
    tell(true, incident_item::cause3, item.table, LookupKind::thirdLevel, value, record.cause2, row);
    storeIncidentCode(item, record, value, row);
}

RowInterpreter::RowInterpreter(const SurveySettings& settings) : impl_(std::make_unique<Impl>(settings)) {}

RowInterpreter::~RowInterpreter() = default;

void RowInterpreter::interpretPatientRow(std::u16string_view line, PatientTable& patients, IncidentTable& incidents) {
    impl_->patientRow(line, &patients, &incidents, std::nullopt, false);
}

bool RowInterpreter::interpretPatientRowOf(std::int32_t year, std::u16string_view line, PatientTable& patients,
                                           IncidentTable& incidents) {
    return impl_->patientRow(line, &patients, &incidents, year, false).kind == LineVerdict::Kind::kept;
}

bool RowInterpreter::observePatientRowOf(std::int32_t year, std::u16string_view line, CodedValueObserver& observer) {
    const Observing observing(impl_->observer, observer);
    return impl_->patientRow(line, nullptr, nullptr, year, false).kind == LineVerdict::Kind::kept;
}

void RowInterpreter::observeIncidentLine(std::u16string_view line, CodedValueObserver& observer) {
    const Observing observing(impl_->observer, observer);
    splitFieldsInto(line, impl_->delimiter, impl_->fields, impl_->incidentFieldCount);
    observer.incidentLineEnd(impl_->incidentRow(impl_->fields, -1, -1, nullptr));
}

LineVerdict RowInterpreter::interpretPatientLineOf(std::int32_t year, std::u16string_view line, bool firstLine,
                                                   PatientTable& patients, IncidentTable& incidents) {
    return impl_->patientRow(line, &patients, &incidents, year, firstLine);
}

void RowInterpreter::collectFoundValues(FoundValues* sink) { impl_->found = sink; }

void RowInterpreter::interpretIncidentLine(std::u16string_view line, IncidentTable& incidents) {
    splitFieldsInto(line, impl_->delimiter, impl_->fields, impl_->incidentFieldCount);
    impl_->incidentRow(impl_->fields, -1, -1, &incidents);
}

void RowInterpreter::interpretIncidentRow(Fields fields, IncidentTable& incidents, std::int32_t casePatientNumber) {
    impl_->incidentRow(fields, casePatientNumber, -1, &incidents);
}

}  // namespace pelka
