// SPDX-License-Identifier: MIT
#include "datafiles/row_interpreter.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "datafiles/data_file_reader.h"
#include "datafiles/lookups.h"
#include "datafiles/operation_date.h"
#include "settings/catalogue.h"
#include "settings/line_fields.h"
#include "text/cp932.h"
#include "text/cp932_bytes.h"
#include "text/free_text.h"
#include "text/numbers.h"
#include "text/shown_value.h"

namespace pelka {
namespace {

using Fields = std::span<const std::u16string_view>;

// A field is its text, or on a line read as CP932 bytes its bytes, decoded
// only where the text itself is needed: codes, the most of a line, are
// compared as bytes. The interpretation is written once for both.
using TextField = std::u16string_view;
using ByteField = std::string_view;
// The fields of a split line: a span of text fields, or a Cp932FieldSpan.
template <typename FieldList>
using FieldOf = std::remove_cvref_t<decltype(std::declval<FieldList>()[0])>;

// ---- What each column item means ---------------------------------------------

// A column item as the interpretation uses it: the rule, table and mark of
// its description and the member of the record, or the array of the table,
// it fills.
template <typename Record, typename Table>
struct Item {
    FieldRule rule;
    std::int32_t Record::*number;          // number and code items
    Column<std::int32_t> Table::*numbers;  // the same, in the table
    std::string Record::*text;             // text items
    CodeTableId table;
    std::u16string_view mark;  // empty: a failed lookup is not a fault
};

template <typename Record, typename Table, std::size_t N>
constexpr std::array<Item<Record, Table>, N> interpretedItems(const std::array<FieldDescription, N>& fields,
                                                              const std::array<FieldStore<Record, Table>, N>& stores) {
    std::array<Item<Record, Table>, N> items{};
    for (std::size_t id = 0; id < N; ++id)
        items[id] = {fields[id].rule, stores[id].number, stores[id].numbers,
                     stores[id].text, fields[id].table,  fields[id].mark};
    return items;
}

using PatientItem = Item<PatientRecord, PatientTable>;
using IncidentItem = Item<IncidentRecord, IncidentTable>;
constexpr auto kPatientItems = interpretedItems(kCaseFields, kCaseFieldStores);
constexpr auto kIncidentItems = interpretedItems(kIncidentFields, kIncidentFieldStores);

std::int32_t itemId(const PatientItem& item) { return static_cast<std::int32_t>(&item - kPatientItems.data()); }
std::int32_t itemId(const IncidentItem& item) { return static_cast<std::int32_t>(&item - kIncidentItems.data()); }

template <typename Table>
const auto* itemFor(const Table& items, std::int32_t id) {
    return id >= 0 && static_cast<std::size_t>(id) < items.size() ? &items[static_cast<std::size_t>(id)] : nullptr;
}

// The room a text reused from line to line keeps: more than any ordinary
// text takes. The room of a huge one is given back once it has been used,
// not kept for the lines after it.
constexpr std::size_t kKeptTextRoom = std::size_t{64} << 10;

void giveBackLargeRoom(std::string& text) {
    if (text.capacity() > kKeptTextRoom) std::string().swap(text);
}

bool hasDigit(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return text::digitValue(c) >= 0; });
}

// Whether any of `count` fields from `start` on holds something; fields
// past the end of the line read as empty. The fields of a split line lie end
// to end in it, `delimiterSize` units apart, so they are all empty exactly
// when the last ends that many units per gap after the first begins: one
// comparison, where every line asks it of an incident block of some twenty
// fields.
template <typename FieldList>
bool anyFieldIn(FieldList fields, std::size_t start, std::size_t count, std::size_t delimiterSize) {
    if (start >= fields.size() || count == 0) return false;
    const std::size_t last = std::min(fields.size(), start + count) - 1;
    const auto span = static_cast<std::size_t>(fields[last].data() + fields[last].size() - fields[start].data());
    return span != (last - start) * delimiterSize;
}

// ---- One line's working state -----------------------------------------------
// The pending values are views into the line being read: a lower level waits
// there until the level above it has been read, so columns may stand in any
// order. An empty value waits as any other does: in either order it is
// looked up under its level above, and what it finds is the same.

// A lower level that still waits when its line ends, under a level that
// found no row: it was never looked up. An observer is told of it when it
// holds something; an empty one there gives nothing to see.
template <typename Field>
bool waitsWithText(const std::optional<Field>& pending) {
    return pending && !pending->empty();
}

// A case line's numbers and date go straight into their row of the table
// (its texts wait in Impl::rowTexts).
template <typename Field>
struct PatientLine {
    PatientTable& rows;
    std::size_t row;
    std::optional<Field> pendingPart2;

    std::int32_t part1() const { return rows.PART1.getWithinRoom(row); }
};

template <typename Field>
struct IncidentLine {
    IncidentRecord record;
    std::optional<Field> pendingCategory2;
    std::optional<Field> pendingCause2;
    std::optional<Field> pendingCause3;
};

// One column of a case line that an item reads, in column order; the
// steps are found once a run, so that a line is read without asking the
// column map what each column means. A step holds the rule and the member
// it fills itself, as every field of every line reads them.
struct CaseStep {
    std::size_t field;
    const PatientItem* item;
    FieldRule rule;
    Column<std::int32_t> PatientTable::*numbers;  // the array a number item fills
    bool decidesYear = false;                     // the date that the year filter reads
    // A coded item's table and what an empty field finds in it, looked up
    // once a run.
    const IndexedCodeTable* table = nullptr;
    IndexedCodeTable::Match emptyMatch;
};

// One entry of the incident column map that names an item, with the field
// it reads, and its table with what an empty field finds there, found once a
// run as the case steps are.
struct IncidentStep {
    // The field of the line, or kNoField for an entry that has none (it
    // reads as empty): past the end of the line's fields either way.
    std::size_t field;
    const IncidentItem* item;
    const IndexedCodeTable* table;
    IndexedCodeTable::Match emptyMatch;
};
constexpr std::size_t kNoField = static_cast<std::size_t>(-1);

}  // namespace

struct RowInterpreter::Impl {
    Impl(const SurveySettings& s, std::u16string_view lineDelimiter)
        : settings(s),
          singleFile(s.useIncidentFile == 0),
          delimiter(lineDelimiter.empty() ? std::u16string_view(u",") : lineDelimiter),
          delimiterByte(cp932DelimiterByte(delimiter)) {
        for (std::size_t t = 0; t < tables.size(); ++t) tables[t] = IndexedCodeTable(s.tables[t]);
        findFixedFields();
    }

    // The fields of the operation date, the patient number and the incident
    // block as patientRow reads them (with several columns of one item the
    // last one decides), and how many fields a case line and an incident
    // line use: the splitter stops there.
    void findFixedFields() {
        const std::size_t incidentEntries = settings.incidentColumns.columnItems.size();
        blockCount = incidentBlockFields(settings.incidentColumns);
        std::size_t p = 0;
        for (const std::int32_t id : settings.patientColumns.columnItems) {
            const PatientItem* item = itemFor(kPatientItems, id);
            if (item == nullptr || item->rule != FieldRule::incidentBlock) {
                if (item != nullptr && item->rule == FieldRule::date) dateField = p;
                if (id == patient_item::patientNumber) numberField = p;
                if (item != nullptr) addCaseStep({p, item, item->rule, item->numbers, false, nullptr, {}});
                ++p;
            } else if (singleFile) {
                blockField = p;
                p += blockCount;
            }
        }
        patientFieldCount = p;
        incidentFieldCount = incidentEntries;
        for (std::size_t t = 0; t < tables.size(); ++t) emptyMatches[t] = tables[t].match(std::u16string_view());
        for (CaseStep& step : codedSteps) {
            step.decidesYear = step.field == dateField;
            step.table = &table(step.item->table);
            step.emptyMatch = emptyMatches[static_cast<std::size_t>(step.item->table)];
        }
        findIncidentSteps();
        findUnsetColumns();
    }

    // The numbers of a row that no step sets on every line, which each row
    // starts with at their PatientRecord defaults: those of items without a
    // column, and the surgical site's levels, as the second may wait for the
    // first and stay unset.
    void findUnsetColumns() {
        const PatientRecord defaults;
        std::array<bool, kPatientItems.size()> setOnEveryLine{};
        for (const auto* steps : {&numberSteps, &codedSteps}) {
            for (const CaseStep& step : *steps) {
                const bool always = step.rule == FieldRule::number || step.rule == FieldRule::code;
                if (always) setOnEveryLine[static_cast<std::size_t>(itemId(*step.item))] = true;
                if (step.rule == FieldRule::date) dateSetOnEveryLine = true;
            }
        }
        for (std::size_t id = 0; id < kPatientItems.size(); ++id) {
            const PatientItem& item = kPatientItems[id];
            if (item.numbers != nullptr && !setOnEveryLine[id])
                unsetColumns.push_back({item.numbers, defaults.*item.number});
        }
    }

    // Row `row` of `rows` as a case line starts it: the numbers no step sets
    // at their default, and no texts yet.
    void startCaseRow(PatientTable& rows, std::size_t row) {
        for (const UnsetNumber& unset : unsetColumns) (rows.*unset.column).setWithinRoom(row, unset.value);
        if (!dateSetOnEveryLine) rows.operationDate.setWithinRoom(row, CalendarDate{});
        rowTexts.OTHER.clear();
        rowTexts.POSTSCRIPT.clear();
        rowTexts.errorText.clear();
    }
    // The entries of the incident column map as steps twice over: on a line
    // of a separate incident file, where entry j reads field j, and in the
    // block of a case line, which has no column for the linked patient
    // number: there that entry reads as empty, and the others take the
    // block's fields in order, as far as it reaches.
    void findIncidentSteps() {
        const auto& entries = settings.incidentColumns.columnItems;
        const std::size_t blockStart = blockField.value_or(0);  // block steps serve only lines with a block
        std::size_t next = 0;                                   // the first block field not yet taken
        for (std::size_t j = 0; j < entries.size(); ++j) {
            std::size_t inBlock = kNoField;
            if (entries[j] != incident_item::patientNumber && next < blockCount) inBlock = blockStart + next++;
            const IncidentItem* item = itemFor(kIncidentItems, entries[j]);
            if (item == nullptr) continue;
            const IndexedCodeTable& itemTable = table(item->table);
            const IndexedCodeTable::Match empty = emptyMatches[static_cast<std::size_t>(item->table)];
            lineIncidentSteps.push_back({j, item, &itemTable, empty});
            blockIncidentSteps.push_back({inBlock, item, &itemTable, empty});
        }
    }

    void addCaseStep(const CaseStep& step) {
        if (step.rule == FieldRule::number)
            numberSteps.push_back(step);
        else if (step.rule == FieldRule::text)
            textSteps.push_back(step);
        else
            codedSteps.push_back(step);
        stepFieldCount = std::max(stepFieldCount, step.field + 1);
    }

    // The fields the steps read, each of them there: a line with fewer (an
    // empty or cut-off line, rare) is read through a copy filled up with
    // empty fields, so that no step checks its column against the line.
    std::span<const TextField> stepFields(std::span<const TextField> fields) {
        if (fields.size() >= stepFieldCount) return fields;
        paddedFields.assign(stepFieldCount, TextField());
        std::copy(fields.begin(), fields.end(), paddedFields.begin());
        return paddedFields;
    }
    // The same for bytes: the copy is of the fields, with an empty one for
    // each field the line lacks.
    Cp932FieldSpan stepFields(Cp932FieldSpan fields) {
        return fields.size() >= stepFieldCount ? fields : paddedStepFields(fields);
    }
    Cp932FieldSpan paddedStepFields(Cp932FieldSpan fields) {
        return padCp932Fields(fields, stepFieldCount, paddedByteFields);
    }

    // A line that the year filter leaves out, read no further than its date,
    // its number and whether its incident block holds anything.
    template <typename FieldList>
    LineVerdict leftOut(FieldList fields, bool lineEmpty, bool firstLine, CalendarDate date) {
        LineVerdict verdict;
        if (lineEmpty)
            verdict.kind = LineVerdict::Kind::empty;
        else if (date.isDate())
            verdict.kind = LineVerdict::Kind::otherYear, verdict.year = date.year;
        else if (firstLine && namesItems(fields))
            verdict.kind = LineVerdict::Kind::itemNames;
        else {
            verdict.kind = LineVerdict::Kind::noDate;
            noteUndated(fields);
        }
        verdict.carriesIncident =
            singleFile && blockField && anyFieldIn(fields, *blockField, blockCount, delimiter.size());
        // The number serves to list the line or its incident, or to tell the
        // incidents of a separate file apart: the lines of other years of a
        // single file, the most of all, are not read for it.
        const bool numberWanted = verdict.kind == LineVerdict::Kind::noDate || verdict.carriesIncident || !singleFile;
        if (numberField && numberWanted) verdict.patientNumber = numberOf(fieldOrEmpty(fields, *numberField));
        return verdict;
    }

    // What the date field of a line without a readable date held, when the
    // run asked for it.
    template <typename FieldList>
    void noteUndated(FieldList fields) {
        if (undated == nullptr || undated->size() >= undatedMost) return;
        if (!dateField) {
            undated->emplace_back();
            return;
        }
        undated->emplace_back(text::shownValue(textOf(fieldOrEmpty(fields, *dateField))));
    }

    // Whether the date field of a first line without a date holds the
    // item's name: some text, but no digit. Only such a line needs the
    // field's text.
    template <typename FieldList>
    bool namesItems(FieldList fields) {
        if (!dateField) return false;
        const TextField dateText = textOf(fieldOrEmpty(fields, *dateField));
        return !dateText.empty() && !hasDigit(dateText);
    }

    // Keeps the value that made a mark, when the run asked for them.
    void noteFound(FoundValue::Of of, std::u16string_view mark, std::optional<CodeTableId> table,
                   std::u16string_view value) {
        if (found == nullptr) return;
        const std::size_t row = of == FoundValue::Of::caseRow ? caseRowIndex : incidentRowIndex;
        found->push_back(FoundValue{of, row, 0, mark, table, std::u16string(value)});
    }

    const IndexedCodeTable& table(CodeTableId id) const { return tables[static_cast<std::size_t>(id)]; }

    // The text of a field. Bytes are decoded into one buffer that the next
    // call reuses, so the text is valid only until then.
    static TextField textOf(TextField text) { return text; }
    TextField textOf(ByteField bytes) {
        if (const std::optional<TextField> ascii = widenShortAscii(bytes)) return *ascii;
        text::decodeCp932Into(bytes, fieldText);
        return fieldText;
    }

    // The number and the date of a field: digits, separators and spaces,
    // ASCII or full-width, are read as they stand in the bytes; only other
    // characters send a field through decoding.
    static std::int32_t numberOf(TextField text) { return text::readInteger(text); }
    // The one ASCII digit that most number fields hold is read here, as a
    // plain integer: through the optional of readCp932Integer every number
    // step went by way of the stack.
    std::int32_t numberOf(ByteField bytes) {
        if (bytes.size() == 1 && static_cast<unsigned>(bytes[0] - '0') <= 9) return bytes[0] - '0';
        return numberOfAny(bytes);
    }
    std::int32_t numberOfAny(ByteField bytes);
    CalendarDate dateOf(TextField text) { return readOperationDate(text, dateScratch); }
    CalendarDate dateOf(ByteField bytes) {
        if (const std::optional<CalendarDate> date = readCp932OperationDate(bytes)) return *date;
        return readOperationDate(textOf(bytes), dateScratch);
    }

    // The rows that carry the value of a field. Bytes equal to those of a
    // mapping string decode to it; bytes that equal none are no mapping
    // string either when they are in canonical form, and any other bytes
    // (invalid ones, the second form of a character CP932 holds twice) are
    // compared as text.
    // An empty field, frequent among the codes, finds the rows found once a
    // run: its bytes and its text are both empty.
    IndexedCodeTable::Match match(CodeTableId id, TextField text) const {
        if (text.empty()) return emptyMatches[static_cast<std::size_t>(id)];
        return table(id).match(text);
    }
    IndexedCodeTable::Match match(CodeTableId id, ByteField bytes) {
        return matchIn(table(id), emptyMatches[static_cast<std::size_t>(id)], bytes);
    }
    template <typename Step>
    IndexedCodeTable::Match match(const Step& step, TextField text) const {
        return text.empty() ? step.emptyMatch : step.table->match(text);
    }
    // The steps' own lookups, the most of a run, are written out rather than
    // passed to matchIn, so that they stay in the steps' loops however the
    // compiler weighs matchIn's other callers.
    template <typename Step>
    IndexedCodeTable::Match match(const Step& step, ByteField bytes) {
        if (bytes.empty()) return step.emptyMatch;
        if (const IndexedCodeTable::Match found = step.table->matchCp932(bytes)) return found;
        return matchAsText(*step.table, bytes);
    }
    IndexedCodeTable::Match matchIn(const IndexedCodeTable& t, IndexedCodeTable::Match empty, ByteField bytes) {
        if (bytes.empty()) return empty;
        if (const IndexedCodeTable::Match found = t.matchCp932(bytes)) return found;
        return matchAsText(t, bytes);
    }
    // Bytes equal to no mapping string's bytes: rare, so kept out of the
    // lookups' line.
    IndexedCodeTable::Match matchAsText(const IndexedCodeTable& t, ByteField bytes);

    // A free text of the record, in the report's form. Most are empty: a
    // field of bytes is empty exactly when its text is. Bytes in canonical
    // form are escaped as they are; only others are decoded.
    void setText(std::string& text, TextField value) {
        text.clear();
        text::escapeFreeText(value, text);
    }
    void setText(std::string& text, ByteField bytes) {
        text.clear();
        if (!bytes.empty() && !text::escapeCp932FreeText(bytes, text)) text::escapeFreeText(textOf(bytes), text);
    }

    // A short field of ASCII bytes, as most fields that need their text
    // are: those are their own units, with no table to look up.
    std::optional<TextField> widenShortAscii(ByteField bytes) {
        if (bytes.size() > asciiText.size()) return std::nullopt;
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            const auto byte = static_cast<unsigned char>(bytes[k]);
            if (byte >= 0x80) return std::nullopt;
            asciiText[k] = byte;
        }
        return std::u16string_view(asciiText.data(), bytes.size());
    }

    // Without tables the line is only observed: its records are dropped.
    // The reading of a line is made twice, observed and not, so that the
    // lookups of a report run, the most by far, never ask for an observer.
    LineVerdict patientRow(PatientTable* patients, IncidentTable* incidents, std::optional<std::int32_t> onlyYear,
                           bool firstLine, bool lineEmpty) {
        if (observer != nullptr) return patientRowAs<true>(patients, incidents, onlyYear, firstLine, lineEmpty);
        return patientRowAs<false>(patients, incidents, onlyYear, firstLine, lineEmpty);
    }
    template <bool Observed>
    LineVerdict patientRowAs(PatientTable* patients, IncidentTable* incidents, std::optional<std::int32_t> onlyYear,
                             bool firstLine, bool lineEmpty) {
        if (bytesLine)
            return patientRowOf<Observed>(byteFields.view(), patients, incidents, onlyYear, firstLine, lineEmpty);
        return patientRowOf<Observed>(std::span<const TextField>(fields), patients, incidents, onlyYear, firstLine,
                                      lineEmpty);
    }
    template <bool Observed, typename FieldList>
    LineVerdict patientRowOf(FieldList fields, PatientTable* patients, IncidentTable* incidents,
                             std::optional<std::int32_t> onlyYear, bool firstLine, bool lineEmpty);
    // The incident of the line just split.
    template <bool Observed>
    std::int32_t incidentRow(std::int32_t casePatientNumber, std::int64_t caseRow, IncidentTable* incidents) {
        if (bytesLine)
            return incidentRowOf<Observed>(byteFields.view(), lineIncidentSteps, casePatientNumber, caseRow, incidents);
        return incidentRowOf<Observed>(std::span<const TextField>(fields), lineIncidentSteps, casePatientNumber,
                                       caseRow, incidents);
    }
    // The incident whose fields the steps find in `fields`.
    template <bool Observed, typename FieldList>
    std::int32_t incidentRowOf(FieldList fields, std::span<const IncidentStep> steps, std::int32_t casePatientNumber,
                               std::int64_t caseRow, IncidentTable* incidents);

    // Splits a line of text, or of CP932 bytes where the delimiter allows;
    // else the bytes are decoded and split as text.
    void splitLine(std::u16string_view line, std::size_t mostFields) {
        bytesLine = false;
        splitFieldsInto(line, delimiter, fields, mostFields);
    }
    void splitLine(std::string_view line, std::size_t mostFields, bool holdsNoQuote = false) {
        if (!delimiterByte) {
            text::decodeCp932Into(line, lineText);
            return splitLine(std::u16string_view(lineText), mostFields);
        }
        bytesLine = true;
        if (holdsNoQuote)
            splitUnquotedCp932FieldsInto(line, *delimiterByte, byteFields, mostFields);
        else
            splitCp932FieldsInto(line, *delimiterByte, byteFields, mostFields);
    }

    template <bool Observed, typename Field>
    void tell(bool incidentItem, std::int32_t item, CodeTableId id, LookupKind lookup, Field value, int parentRow,
              int row, bool faultWhenNone = true) {
        if constexpr (Observed)
            observer->codedValue({incidentItem, item, id, lookup, textOf(value), parentRow, row, faultWhenNone});
    }
    // A lower level still waiting when an observed line ends was never looked up.
    template <typename Field>
    void tellUnresolved(const PatientLine<Field>& line);
    template <typename Field>
    void tellUnresolved(const IncidentLine<Field>& line);

    template <bool Observed, typename Field>
    void applyPatientItem(const CaseStep& step, Field value, CalendarDate dateOfYear, PatientLine<Field>& line);
    template <bool Observed, typename Field>
    void surgicalSite2(Field value, PatientLine<Field>& line);
    template <bool Observed, typename Field>
    void applyIncidentItem(const IncidentStep& step, Field value, std::int32_t casePatientNumber,
                           IncidentLine<Field>& line);
    // Stores a lookup result; -1 marks the row when the item has a mark. The
    // marking, rare on real data, stays out of the line of every lookup.
    template <typename Field>
    void storeIncidentCode(const IncidentItem& item, IncidentRecord& record, Field value, int row) {
        record.*item.number = row;
        if (row < 0 && !item.mark.empty()) markIncident(item, record, textOf(value));
    }
    void markIncident(const IncidentItem& item, IncidentRecord& record, TextField value);
    template <bool Observed, typename Field>
    void category2(Field value, IncidentLine<Field>& line);
    template <bool Observed, typename Field>
    void cause2(Field value, IncidentLine<Field>& line);
    template <bool Observed, typename Field>
    void cause3(Field value, IncidentLine<Field>& line);
    template <typename Field>
    void storePatientCode(const PatientItem& item, PatientLine<Field>& line, Field value, int row) {
        (line.rows.*item.numbers).setWithinRoom(line.row, row);
        if (row < 0 && !item.mark.empty()) markPatient(item, textOf(value));
    }
    void markPatient(const PatientItem& item, TextField value);

    const SurveySettings& settings;
    const bool singleFile;
    const std::u16string_view delimiter;
    const std::optional<char> delimiterByte;  // where CP932 lines split as bytes
    std::array<IndexedCodeTable, kCodeTableCount> tables;
    std::array<IndexedCodeTable::Match, kCodeTableCount> emptyMatches;  // what an empty field finds in each
    std::optional<std::size_t> dateField;
    std::size_t patientFieldCount = 0;
    std::size_t incidentFieldCount = 0;
    std::optional<std::size_t> numberField;
    std::optional<std::size_t> blockField;
    std::size_t blockCount = 0;
    // The steps of a case line, in column order within each list. Numbers
    // and free texts neither mark the row nor are told to an observer, so
    // they are read apart, with no step asked for its rule; the coded items
    // and the date are read in column order, which is the order of their
    // marks and of what the observer is told.
    std::vector<CaseStep> numberSteps;
    std::vector<CaseStep> textSteps;
    std::vector<CaseStep> codedSteps;
    std::size_t stepFieldCount = 0;  // the fields up to the last one a step reads
    struct UnsetNumber {
        Column<std::int32_t> PatientTable::*column;
        std::int32_t value;
    };
    std::vector<UnsetNumber> unsetColumns;
    bool dateSetOnEveryLine = false;
    // The texts of the case row being read, which reach the table with the
    // row's end; kept from line to line so that they reuse their room. Its
    // numbers are unused: those go straight into the table.
    PatientRecord rowTexts;
    // Where an observed line, whose row is dropped, is read: the row is
    // never finished, so every such line is row 0 of this table.
    PatientTable observedCases;
    // The entries of the incident column map that name an item, in column
    // order: on a line of a separate file, and in a case line's block.
    std::vector<IncidentStep> lineIncidentSteps;
    std::vector<IncidentStep> blockIncidentSteps;
    FoundValues* found = nullptr;
    UndatedDates* undated = nullptr;
    std::size_t undatedMost = 0;
    std::size_t caseRowIndex = 0;  // the rows being interpreted, for found values
    std::size_t incidentRowIndex = 0;
    // Reused from line to line so that reading allocates only for what it keeps.
    TextFields fields;
    Cp932Fields byteFields;               // of a CP932 line, in place of `fields`
    std::vector<TextField> paddedFields;  // a short line's fields, filled up for the steps
    Cp932Fields paddedByteFields;
    bool bytesLine = false;   // the line being read is in byteFields
    std::u16string lineText;  // a CP932 line decoded whole
    std::u16string fieldText;
    std::array<char16_t, 32> asciiText;  // a short ASCII field, widened
    std::u16string dateScratch;
    CodedValueObserver* observer = nullptr;  // set only while a line is observed
};

namespace {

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

template <typename Field>
void RowInterpreter::Impl::tellUnresolved(const PatientLine<Field>& line) {
    if (line.part1() < 0 && waitsWithText(line.pendingPart2))
        tell<true>(false, patient_item::part2, CodeTableId::surgicalSite, LookupKind::subLevel, *line.pendingPart2, -1,
                   -1);
}

template <typename Field>
void RowInterpreter::Impl::tellUnresolved(const IncidentLine<Field>& line) {
    const IncidentRecord& record = line.record;
    if (record.category1 < 0 && waitsWithText(line.pendingCategory2))
        tell<true>(true, incident_item::category2, CodeTableId::incidentCategory, LookupKind::subLevel,
                   *line.pendingCategory2, -1, -1);
    if (record.cause1 < 0 && waitsWithText(line.pendingCause2))
        tell<true>(true, incident_item::cause2, CodeTableId::cause, LookupKind::secondLevel, *line.pendingCause2, -1,
                   -1);
    if (record.cause2 < 0 && waitsWithText(line.pendingCause3))
        tell<true>(true, incident_item::cause3, CodeTableId::cause, LookupKind::thirdLevel, *line.pendingCause3, -1,
                   -1);
}

template <bool Observed, typename FieldList>
LineVerdict RowInterpreter::Impl::patientRowOf(FieldList fields, PatientTable* patients, IncidentTable* incidents,
                                               std::optional<std::int32_t> onlyYear, bool firstLine, bool lineEmpty) {
    using Field = FieldOf<FieldList>;
    // The date that decided the year is the line's date: it is not read
    // twice. No date (the default) when no year was asked for.
    CalendarDate dateOfYear;
    if (onlyYear) {
        const CalendarDate date = dateField ? dateOf(fieldOrEmpty(fields, *dateField)) : CalendarDate{};
        if (!date.isDate() || date.year != *onlyYear) return leftOut(fields, lineEmpty, firstLine, date);
        dateOfYear = date;
    }
    caseRowIndex = patients != nullptr ? patients->rowCount() : 0;
    PatientTable& rows = patients != nullptr ? *patients : observedCases;
    PatientLine<Field> state{rows, rows.startRow(), std::nullopt};
    startCaseRow(rows, state.row);
    const auto read = stepFields(fields);
    for (const CaseStep& step : numberSteps) (rows.*step.numbers).setWithinRoom(state.row, numberOf(read[step.field]));
    for (const CaseStep& step : textSteps) setText(rowTexts.*step.item->text, read[step.field]);
    for (const CaseStep& step : codedSteps) applyPatientItem<Observed>(step, read[step.field], dateOfYear, state);
    if constexpr (Observed) tellUnresolved(state);
    const std::int32_t patientNumber = rows.patientNumber.getWithinRoom(state.row);
    if constexpr (Observed) observer->caseLineEnd(patientNumber);
    if (patients != nullptr) patients->finishRow(rowTexts.OTHER, rowTexts.POSTSCRIPT, rowTexts.errorText);
    giveBackLargeRoom(rowTexts.OTHER);
    giveBackLargeRoom(rowTexts.POSTSCRIPT);
    // Without a block entry the line has no incident columns. The fields
    // inserted for the linked number are empty, so the block alone decides.
    if (!singleFile || !blockField || !anyFieldIn(fields, *blockField, blockCount, delimiter.size())) return {};

    const std::int64_t caseRow = patients != nullptr ? static_cast<std::int64_t>(patients->rowCount()) - 1 : -1;
    incidentRowOf<Observed>(fields, blockIncidentSteps, patientNumber, caseRow, incidents);
    return {};
}

template <bool Observed, typename Field>
void RowInterpreter::Impl::applyPatientItem(const CaseStep& step, Field value, CalendarDate dateOfYear,
                                            PatientLine<Field>& line) {
    const PatientItem& item = *step.item;
    // Most coded items are plain codes: they are asked for first, before
    // the switch's tests.
    if (step.rule == FieldRule::code) {
        const int row = step.table->findRow(match(step, value));
        tell<Observed>(false, itemId(item), item.table, LookupKind::plain, value, -1, row, !item.mark.empty());
        storePatientCode(item, line, value, row);
        return;
    }
    switch (step.rule) {
        case FieldRule::date: {
            if (step.decidesYear && dateOfYear.isDate()) {
                line.rows.operationDate.setWithinRoom(line.row, dateOfYear);
                break;
            }
            const CalendarDate date = dateOf(value);
            line.rows.operationDate.setWithinRoom(line.row, date);
            if (!date.isDate()) {
                rowTexts.errorText.append(item.mark);
                noteFound(FoundValue::Of::caseRow, item.mark, std::nullopt, textOf(value));
            }
            break;
        }
        case FieldRule::site1: {
            const int row = step.table->topLevelLookup(match(step, value));
            tell<Observed>(false, itemId(item), item.table, LookupKind::topLevel, value, -1, row);
            storePatientCode(item, line, value, row);
            if (line.pendingPart2) surgicalSite2<Observed>(*line.pendingPart2, line);
            break;
        }
        case FieldRule::site2: surgicalSite2<Observed>(value, line); break;
        case FieldRule::code:    // above
        case FieldRule::number:  // read apart by patientRowOf
        case FieldRule::text:
        case FieldRule::incidentBlock:  // read by patientRow as a whole
        case FieldRule::linkedPatient:  // the rules of incident items
        case FieldRule::category1:
        case FieldRule::category2:
        case FieldRule::cause1:
        case FieldRule::cause2:
        case FieldRule::cause3: break;
    }
}

std::int32_t RowInterpreter::Impl::numberOfAny(ByteField bytes) {
    if (const std::optional<std::int32_t> number = text::readCp932IntegerInGeneral(bytes)) return *number;
    return text::readInteger(textOf(bytes));
}

IndexedCodeTable::Match RowInterpreter::Impl::matchAsText(const IndexedCodeTable& t, ByteField bytes) {
    if (text::isCanonicalCp932(bytes)) return {};
    return t.match(textOf(bytes));
}

void RowInterpreter::Impl::markPatient(const PatientItem& item, TextField value) {
    rowTexts.errorText.append(item.mark);
    noteFound(FoundValue::Of::caseRow, item.mark, item.table, value);
}

template <bool Observed, typename Field>
void RowInterpreter::Impl::surgicalSite2(Field value, PatientLine<Field>& line) {
    const std::int32_t part1 = line.part1();
    if (part1 < 0) {
        line.pendingPart2 = value;
        return;
    }
    const PatientItem& item = kPatientItems[patient_item::part2];
    const int row = table(item.table).subLevelLookup(match(item.table, value), part1);
    tell<Observed>(false, patient_item::part2, item.table, LookupKind::subLevel, value, part1, row);
    storePatientCode(item, line, value, row);
}

template <bool Observed, typename FieldList>
std::int32_t RowInterpreter::Impl::incidentRowOf(FieldList fields, std::span<const IncidentStep> steps,
                                                 std::int32_t casePatientNumber, std::int64_t caseRow,
                                                 IncidentTable* incidents) {
    using Field = FieldOf<FieldList>;
    incidentRowIndex = incidents != nullptr ? incidents->rowCount() : 0;
    IncidentLine<Field> state;
    state.record.caseRow = caseRow;
    for (const IncidentStep& step : steps)
        applyIncidentItem<Observed>(step, fieldOrEmpty(fields, step.field), casePatientNumber, state);
    if constexpr (Observed) tellUnresolved(state);
    const std::int32_t patientNumber = state.record.patientNumber;
    if (incidents != nullptr) incidents->append(state.record);
    return patientNumber;
}

template <bool Observed, typename Field>
void RowInterpreter::Impl::applyIncidentItem(const IncidentStep& step, Field value, std::int32_t casePatientNumber,
                                             IncidentLine<Field>& line) {
    const IncidentItem& item = *step.item;
    IncidentRecord& record = line.record;
    // Most incident items are plain codes, asked for before the switch's tests.
    if (item.rule == FieldRule::code) {
        const int row = step.table->findRow(match(step, value));
        tell<Observed>(true, itemId(item), item.table, LookupKind::plain, value, -1, row, !item.mark.empty());
        storeIncidentCode(item, record, value, row);
        return;
    }
    switch (item.rule) {
        case FieldRule::linkedPatient: record.patientNumber = singleFile ? casePatientNumber : numberOf(value); break;
        case FieldRule::text: setText(record.*item.text, value); break;
        case FieldRule::category1: {
            const int row = step.table->topLevelLookup(match(step, value));
            tell<Observed>(true, itemId(item), item.table, LookupKind::topLevel, value, -1, row);
            storeIncidentCode(item, record, value, row);
            if (line.pendingCategory2) category2<Observed>(*line.pendingCategory2, line);
            break;
        }
        case FieldRule::category2: category2<Observed>(value, line); break;
        case FieldRule::cause1: {
            const int row = step.table->topLevelLookup(match(step, value));
            tell<Observed>(true, itemId(item), item.table, LookupKind::topLevel, value, -1, row);
            storeIncidentCode(item, record, value, row);
            if (line.pendingCause2) cause2<Observed>(*line.pendingCause2, line);
            break;
        }
        case FieldRule::cause2: cause2<Observed>(value, line); break;
        case FieldRule::cause3: cause3<Observed>(value, line); break;
        case FieldRule::code:    // above
        case FieldRule::number:  // the rules of case items
        case FieldRule::date:
        case FieldRule::site1:
        case FieldRule::site2:
        case FieldRule::incidentBlock: break;
    }
}

void RowInterpreter::Impl::markIncident(const IncidentItem& item, IncidentRecord& record, TextField value) {
    record.errorText.append(item.mark);
    noteFound(FoundValue::Of::incident, item.mark, item.table, value);
}

template <bool Observed, typename Field>
void RowInterpreter::Impl::category2(Field value, IncidentLine<Field>& line) {
    IncidentRecord& record = line.record;
    if (record.category1 < 0) {
        line.pendingCategory2 = value;
        return;
    }
    const IncidentItem& item = kIncidentItems[incident_item::category2];
    const int row = table(item.table).subLevelLookup(match(item.table, value), record.category1);
    tell<Observed>(true, incident_item::category2, item.table, LookupKind::subLevel, value, record.category1, row);
    storeIncidentCode(item, record, value, row);
}

template <bool Observed, typename Field>
void RowInterpreter::Impl::cause2(Field value, IncidentLine<Field>& line) {
    IncidentRecord& record = line.record;
    if (record.cause1 < 0) {
        line.pendingCause2 = value;
        return;
    }
    const IncidentItem& item = kIncidentItems[incident_item::cause2];
    const int row = table(item.table).secondLevelLookup(match(item.table, value), record.cause1);
    tell<Observed>(true, incident_item::cause2, item.table, LookupKind::secondLevel, value, record.cause1, row);
    storeIncidentCode(item, record, value, row);
    if (line.pendingCause3) cause3<Observed>(*line.pendingCause3, line);
}

template <bool Observed, typename Field>
void RowInterpreter::Impl::cause3(Field value, IncidentLine<Field>& line) {
    IncidentRecord& record = line.record;
    if (record.cause2 < 0) {
        line.pendingCause3 = value;
        return;
    }
    const IncidentItem& item = kIncidentItems[incident_item::cause3];
    const int row = table(item.table).thirdLevelLookup(match(item.table, value), record.cause2);
    tell<Observed>(true, incident_item::cause3, item.table, LookupKind::thirdLevel, value, record.cause2, row);
    storeIncidentCode(item, record, value, row);
}

RowInterpreter::RowInterpreter(const SurveySettings& settings) : RowInterpreter(settings, settings.delimiter) {}
RowInterpreter::RowInterpreter(const SurveySettings& settings, std::u16string_view delimiter)
    : impl_(std::make_unique<Impl>(settings, delimiter)) {}

RowInterpreter::~RowInterpreter() = default;

void RowInterpreter::interpretPatientRow(std::u16string_view line, PatientTable& patients, IncidentTable& incidents) {
    impl_->splitLine(line, impl_->patientFieldCount);
    impl_->patientRow(&patients, &incidents, std::nullopt, false, line.empty());
}

bool RowInterpreter::interpretPatientRowOf(std::int32_t year, std::u16string_view line, PatientTable& patients,
                                           IncidentTable& incidents) {
    return interpretPatientLineOf(year, line, false, patients, incidents).kind == LineVerdict::Kind::kept;
}

bool RowInterpreter::observePatientRowOf(std::int32_t year, std::u16string_view line, CodedValueObserver& observer) {
    const Observing observing(impl_->observer, observer);
    impl_->splitLine(line, impl_->patientFieldCount);
    return impl_->patientRow(nullptr, nullptr, year, false, line.empty()).kind == LineVerdict::Kind::kept;
}

void RowInterpreter::observeIncidentLine(std::u16string_view line, CodedValueObserver& observer) {
    const Observing observing(impl_->observer, observer);
    impl_->splitLine(line, impl_->incidentFieldCount);
    observer.incidentLineEnd(impl_->incidentRow<true>(-1, -1, nullptr));
}

LineVerdict RowInterpreter::interpretPatientLineOf(std::int32_t year, std::u16string_view line, bool firstLine,
                                                   PatientTable& patients, IncidentTable& incidents) {
    impl_->splitLine(line, impl_->patientFieldCount);
    return impl_->patientRow(&patients, &incidents, year, firstLine, line.empty());
}

LineVerdict RowInterpreter::interpretCp932PatientLineOf(std::int32_t year, std::string_view line, bool firstLine,
                                                        PatientTable& patients, IncidentTable& incidents) {
    impl_->splitLine(line, impl_->patientFieldCount);
    return impl_->patientRow(&patients, &incidents, year, firstLine, line.empty());
}

void RowInterpreter::interpretCp932PatientLinesOf(std::int32_t year, std::span<const std::string_view> lines,
                                                  PatientTable& patients, IncidentTable& incidents,
                                                  std::span<LineVerdict> verdicts, bool holdsNoQuote) {
    Impl& impl = *impl_;
    std::size_t foundBefore = impl.found != nullptr ? impl.found->size() : 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        impl.splitLine(lines[k], impl.patientFieldCount, holdsNoQuote);
        verdicts[k] = impl.patientRow(&patients, &incidents, year, false, lines[k].empty());
        if (impl.found == nullptr) continue;
        for (; foundBefore < impl.found->size(); ++foundBefore) (*impl.found)[foundBefore].line = k + 1;
    }
}

void RowInterpreter::collectFoundValues(FoundValues* sink) { impl_->found = sink; }

void RowInterpreter::collectUndatedDates(UndatedDates* sink, std::size_t most) {
    impl_->undated = sink;
    impl_->undatedMost = most;
}

void RowInterpreter::interpretIncidentLine(std::u16string_view line, IncidentTable& incidents) {
    impl_->splitLine(line, impl_->incidentFieldCount);
    impl_->incidentRow<false>(-1, -1, &incidents);
}

void RowInterpreter::interpretIncidentRow(Fields fields, IncidentTable& incidents, std::int32_t casePatientNumber) {
    impl_->incidentRowOf<false>(fields, impl_->lineIncidentSteps, casePatientNumber, -1, &incidents);
}

}  // namespace pelka
