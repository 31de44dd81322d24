// SPDX-License-Identifier: MIT
#include "datafiles/value_census.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "datafiles/data_file_reader.h"
#include "datafiles/file_evidence.h"
#include "datafiles/incident_file_lines.h"
#include "datafiles/lookups.h"
#include "datafiles/parallel_pieces.h"
#include "fileio/file_io.h"
#include "settings/catalogue.h"
#include "settings/row_spellings.h"
#include "text/cp932.h"

namespace pelka {
namespace {

// One distinct value of one item: the item as a slot (case items first, then
// incident items), the parent row and the text.
struct KeyView {
    // Case items take slots 0 to patient_item::count - 1 and incident items the slots after them,
    // so one array and one map serve both column maps.
    std::int32_t slot;
    int parentRow;
    std::u16string_view value;
};

// The owning form of KeyView, kept in the tally map; lookups use KeyView so that a value already
// counted costs no string copy.
struct Key {
    std::int32_t slot;
    int parentRow;
    std::u16string value;
};

// Transparent, so tallies_.find accepts a KeyView. The slot and the parent row pass through
// std::uint32_t first, so a parentRow of -1 becomes 4294967295 before the shift rather than a
// sign-extended size_t.
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(const KeyView& k) const noexcept {
        const std::size_t text = std::hash<std::u16string_view>{}(k.value);
        return text ^ (static_cast<std::size_t>(static_cast<std::uint32_t>(k.slot)) * 0x9E3779B97F4A7C15ull) ^
               (static_cast<std::size_t>(static_cast<std::uint32_t>(k.parentRow)) << 17);
    }
    // A Key hashes through its view, so a Key and a KeyView of the same slot, parent row and text
    // hash alike, as the heterogeneous find in add needs.
    std::size_t operator()(const Key& k) const noexcept { return (*this)(KeyView{k.slot, k.parentRow, k.value}); }
};

// Compares any mix of Key and KeyView by viewing both sides alike.
struct KeyEqual {
    using is_transparent = void;
    static KeyView view(const Key& k) { return {k.slot, k.parentRow, k.value}; }
    static KeyView view(const KeyView& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const noexcept {
        const KeyView x = view(a);
        const KeyView y = view(b);
        return x.slot == y.slot && x.parentRow == y.parentRow && x.value == y.value;
    }
};

// The row the first occurrence of a key found, and how many times the key has been met.
struct Tally {
    int row = -1;
    std::int64_t count = 0;
};

// The table, lookup and fault rule of a slot as the most recently counted value reported them;
// seen marks the slots that become items of the census.
struct SlotInfo {
    bool seen = false;
    CodeTableId table = CodeTableId::asaPs;
    LookupKind lookup = LookupKind::plain;
    bool faultWhenNone = true;
};

constexpr std::int32_t kSlots = patient_item::count + incident_item::count;

// For example, incident item 3 becomes slot patient_item::count + 3.
std::int32_t slotOf(bool incidentItem, std::int32_t item) { return incidentItem ? patient_item::count + item : item; }

// The counts of one piece of the case file, or of the incident file.
class CensusTaker final : public CodedValueObserver {
public:
    // With a separate incident file, incident lines wait until their patient
    // number is known; `yearCases` then says which lines count.
    explicit CensusTaker(const std::unordered_set<std::int32_t>* yearCases = nullptr, bool keepCaseNumbers = false)
        : yearCases_(yearCases), keepCaseNumbers_(keepCaseNumbers) {}

    // Without yearCases_ a value counts at once; with it, the value waits until incidentLineEnd
    // knows whether its line's patient belongs to the year.
    void codedValue(const CodedValue& v) override {
        if (yearCases_ != nullptr) {
            waiting_.push_back(v);
            return;
        }
        add(v, 1);
    }
    // The case numbers are gathered only when a separate incident file is to be counted against
    // them.
    void caseLineEnd(std::int32_t patientNumber) override {
        if (keepCaseNumbers_) caseNumbers_.insert(patientNumber);
    }
    // The waiting values of the line count once each if the patient number is one of the year's
    // cases; either way they are dropped, so the next line starts with none.
    void incidentLineEnd(std::int32_t patientNumber) override {
        if (yearCases_->contains(patientNumber)) {
            for (const CodedValue& v : waiting_) add(v, 1);
        }
        waiting_.clear();
    }

    // Moves the counts and case numbers of `other` into these.
    void merge(CensusTaker&& other) {
        // A key new to this taker keeps other's row and count; a key already here keeps its own
        // row and adds other's count.
        for (auto& [key, tally] : other.tallies_) {
            const auto [place, inserted] = tallies_.try_emplace(key, tally);
            if (!inserted) place->second.count += tally.count;
        }
        // Where both takers saw a slot, other's description replaces this one, as add does for a
        // later value.
        for (std::int32_t s = 0; s < kSlots; ++s) {
            const auto k = static_cast<std::size_t>(s);
            if (other.slots_[k].seen) slots_[k] = other.slots_[k];
        }
        // std::unordered_set::merge moves the nodes; a number both sets hold stays behind in
        // other.
        caseNumbers_.merge(other.caseNumbers_);
        other.tallies_.clear();
    }

    const std::unordered_set<std::int32_t>& caseNumbers() const { return caseNumbers_; }
    ValueCensus census(const SurveySettings& settings) const;

private:
    // The slot's description is rewritten by every value. The key string is built only when the
    // lookup by view misses, that is once per distinct value.
    void add(const CodedValue& v, std::int64_t count) {
        const std::int32_t slot = slotOf(v.incidentItem, v.item);
        SlotInfo& info = slots_[static_cast<std::size_t>(slot)];
        info = {true, v.table, v.lookup, v.faultWhenNone};
        const auto found = tallies_.find(KeyView{slot, v.parentRow, v.value});
        if (found != tallies_.end()) {
            found->second.count += count;
            return;
        }
        tallies_.emplace(Key{slot, v.parentRow, std::u16string(v.value)}, Tally{v.row, count});
    }

    const std::unordered_set<std::int32_t>* yearCases_;
    bool keepCaseNumbers_;  // the case numbers of the year, for a separate incident file
    // Distinct (slot, parent row, text) keys with their counts.
    std::unordered_map<Key, Tally, KeyHash, KeyEqual> tallies_;
    // Indexed by slot; value-initialised, so every seen starts false.
    std::array<SlotInfo, kSlots> slots_{};
    std::unordered_set<std::int32_t> caseNumbers_;
    // Used only when yearCases_ is set; holds just the line being read.
    std::vector<CodedValue> waiting_;  // the values of the incident line being read
};

// Where an item first stands in its map, for the order of the listing.
std::size_t firstPosition(const ColumnMap& map, std::int32_t item) {
    // An item absent from columnItems yields columnItems.size(), which sorts it after every item
    // of its map.
    const auto found = std::find(map.columnItems.begin(), map.columnItems.end(), item);
    return static_cast<std::size_t>(found - map.columnItems.begin());
}

// Falls back to the item id as text, e.g. item 42 is named "42".
std::u16string itemName(const ColumnMap& map, std::int32_t item) {
    if (item >= 0 && static_cast<std::size_t>(item) < map.itemNames.size())
        return map.itemNames[static_cast<std::size_t>(item)];
    return text::fromUtf8(std::to_string(item));
}

ValueCensus CensusTaker::census(const SurveySettings& settings) const {
    ValueCensus result;
    // Maps a seen slot to its index in result.items. Each tally's slot is marked seen by add, or
    // by merge together with the tally, so every lookup in the loop below hits a filled entry.
    std::array<std::size_t, kSlots> itemOfSlot{};
    for (std::int32_t slot = 0; slot < kSlots; ++slot) {
        const SlotInfo& info = slots_[static_cast<std::size_t>(slot)];
        if (!info.seen) continue;
        CensusItem item;
        item.incidentItem = slot >= patient_item::count;
        item.item = item.incidentItem ? slot - patient_item::count : slot;
        item.name = itemName(item.incidentItem ? settings.incidentColumns : settings.patientColumns, item.item);
        item.table = info.table;
        item.lookup = info.lookup;
        // For an incident factor item (factorA to factorX) the fault-when-none flag moves to
        // faultOnlyWhenAnaesthesiaCause, and faultWhenNone becomes false. Every other item keeps
        // faultWhenNone as observed, with the first flag false.
        const bool factor =
            item.incidentItem && item.item >= incident_item::factorA && item.item <= incident_item::factorX;
        item.faultOnlyWhenAnaesthesiaCause = factor && info.faultWhenNone;
        item.faultWhenNone = info.faultWhenNone && !factor;
        itemOfSlot[static_cast<std::size_t>(slot)] = result.items.size();
        result.items.push_back(std::move(item));
    }
    for (const auto& [key, tally] : tallies_) {
        result.items[itemOfSlot[static_cast<std::size_t>(key.slot)]].values.push_back(
            CensusValue{key.value, key.parentRow, tally.row, tally.count});
    }
    for (CensusItem& item : result.items) {
        // Most frequent first; equal counts by text, then by parent row. For example, counts 5 for
        // "B", 5 for "A" and 2 for "C" list as A, B, C.
        std::sort(item.values.begin(), item.values.end(), [](const CensusValue& a, const CensusValue& b) {
            if (a.count != b.count) return a.count > b.count;
            if (a.value != b.value) return a.value < b.value;
            return a.parentRow < b.parentRow;
        });
    }
    // Case items come before incident items, because false < true, then by first column position.
    // stable_sort keeps slot order among equal positions.
    const auto position = [&](const CensusItem& item) {
        const ColumnMap& map = item.incidentItem ? settings.incidentColumns : settings.patientColumns;
        return std::pair{item.incidentItem, firstPosition(map, item.item)};
    };
    std::stable_sort(result.items.begin(), result.items.end(),
                     [&](const CensusItem& a, const CensusItem& b) { return position(a) < position(b); });
    return result;
}

// The case file in pieces side by side, each with an interpreter and counts
// of its own, joined afterwards: as fast as the report run reads it.
// Each file is read in the form its own first bytes decide.
std::optional<CensusTaker> censusOfCases(const SurveySettings& settings, const DecidedForm& decided,
                                         std::int32_t year) {
    // Each piece gets an interpreter and a taker of its own, so the pieces share no state while
    // read side by side.
    const std::size_t count = casePieceCount();
    std::vector<std::unique_ptr<RowInterpreter>> interpreters;
    std::vector<CensusTaker> takers;
    for (std::size_t k = 0; k < count; ++k) {
        interpreters.push_back(std::make_unique<RowInterpreter>(settings, decided.form.delimiter));
        // The case numbers are kept only when incidents come from a separate file.
        takers.emplace_back(nullptr, settings.useIncidentFile != 0);
    }
    // A line end that turns out to lie within a quoted field at a piece's
    // cut makes the file be read again as one piece.
    const auto restart = [&] {
        // Fresh interpreters and empty takers, so lines counted before the restart are not counted
        // twice when the file is read again.
        for (std::size_t k = 0; k < count; ++k) {
            interpreters[k] = std::make_unique<RowInterpreter>(settings);
            takers[k] = CensusTaker(nullptr, settings.useIncidentFile != 0);
        }
    };
    const LineReadResult read = forEachLineInPieces(
        fileio::toPath(settings.patientFilePath), decided.form, count,
        [&](std::size_t k, std::u16string_view line) { interpreters[k]->observePatientRowOf(year, line, takers[k]); },
        kDataFilePieceBytes, restart);
    // The caller reports any failed read as an unreadable patient file.
    if (!read.ok()) return std::nullopt;
    // All pieces fold into piece 0; the order of merging affects only which slot description is
    // kept.
    for (std::size_t k = 1; k < count; ++k) takers[0].merge(std::move(takers[k]));
    return std::move(takers[0]);
}

// A file refused for its form says why.
CensusResult unreadable(CensusStatus status, const DecidedForm& decided) {
    // The refusal reason, when there is one, follows the message in full-width parentheses.
    CensusResult result;
    result.status = status;
    result.message =
        text::toUtf8(status == CensusStatus::patientFileUnreadable ? kPatientFileUnreadable : kIncidentFileUnreadable);
    if (decided.refused()) result.message += "（" + decided.refusal + "）";
    return result;
}

// Escapes the backslash and line-breaking characters, so each value stays on one tab-separated
// output line. For example, a tab inside a label is written as a backslash followed by t.
void appendEscaped(std::string& out, std::u16string_view text) {
    for (const char c : text::toUtf8(text)) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default: out += c; break;
        }
    }
}

}  // namespace

// The case file is counted first, since the incident file is counted only for the case numbers it
// yields. The incident counts are then merged into the case taker; their slots lie above the case
// slots, so the two never collide.
CensusResult takeValueCensus(const SurveySettings& settings, std::int32_t year) {
    const DecidedForm caseForm =
        decideFileFormOf(fileio::toPath(settings.patientFilePath), settings.dataEncoding, settings.delimiter);
    std::optional<CensusTaker> cases;
    // A refused form leaves cases empty, which reports the patient file unreadable with caseForm's
    // refusal.
    if (!caseForm.refused()) cases = censusOfCases(settings, caseForm, year);
    if (!cases) return unreadable(CensusStatus::patientFileUnreadable, caseForm);
    if (settings.useIncidentFile != 0) {
        const std::filesystem::path path = fileio::toPath(settings.incidentFilePath);
        const DecidedForm incidentForm = decideFileFormOf(path, settings.dataEncoding, settings.delimiter);
        if (incidentForm.refused()) return unreadable(CensusStatus::incidentFileUnreadable, incidentForm);
        // Points into cases' case numbers, which outlive this taker within this block.
        CensusTaker incidents(&cases->caseNumbers());
        RowInterpreter interpreter(settings, incidentForm.form.delimiter);
        const IncidentFileLines incidentLines(settings, incidentForm.form.delimiter);
        std::uint64_t lines = 0;
        const LineReadResult read = forEachLine(path, incidentForm.form, [&](std::u16string_view line) {
            // Lines are numbered from 1, and only those holdsIncident accepts are observed.
            if (incidentLines.holdsIncident(line, ++lines)) interpreter.observeIncidentLine(line, incidents);
        });
        if (!read.ok()) return unreadable(CensusStatus::incidentFileUnreadable, incidentForm);
        cases->merge(std::move(incidents));
    }
    CensusResult result;
    result.census = cases->census(settings);
    return result;
}

// Sums, over every item read through table id, the counts of the values that found row. For
// example, "1" met 3 times and "ASA1" met 2 times, both finding row 0, give 5.
std::int64_t rowsFindingRow(const ValueCensus& census, CodeTableId id, int row) {
    std::int64_t rows = 0;
    for (const CensusItem& item : census.items) {
        if (item.table != id) continue;
        for (const CensusValue& value : item.values) {
            if (value.row == row) rows += value.count;
        }
    }
    return rows;
}

// Collects the values that found row but that mapping does not stand for, summing the same text
// across items. Sorting by count descending is stable, so ties keep the order first met.
LostMatches matchesLostBy(const ValueCensus& census, CodeTableId id, int row, std::u16string_view mapping) {
    struct Lost {
        std::u16string_view value;
        std::int64_t count = 0;
    };
    // Only texts of the row find it, so these are few.
    std::vector<Lost> lost;
    for (const CensusItem& item : census.items) {
        if (item.table != id) continue;
        for (const CensusValue& value : item.values) {
            if (value.row != row || standsFor(mapping, value.value)) continue;
            const auto known =
                std::find_if(lost.begin(), lost.end(), [&](const Lost& l) { return l.value == value.value; });
            if (known == lost.end())
                lost.push_back({value.value, value.count});
            else
                known->count += value.count;
        }
    }
    std::stable_sort(lost.begin(), lost.end(), [](const Lost& a, const Lost& b) { return a.count > b.count; });
    LostMatches result;
    for (const Lost& l : lost) {
        result.rows += l.count;
        result.values.emplace_back(l.value);
    }
    return result;
}

// Lists the rows a value could find under lookup. Each level lookup needs a parent row; without
// one (negative) it lists none.
std::vector<int> rowsOpenTo(const CodeTable& table, LookupKind lookup, int parentRow) {
    std::vector<int> rows;
    const int count = static_cast<int>(table.rowCount());
    const auto row = [](int r) { return static_cast<std::size_t>(r); };
    switch (lookup) {
        case LookupKind::plain:
            for (int r = 0; r < count; ++r) rows.push_back(r);
            break;
        case LookupKind::topLevel:
            for (int r = 0; r < count; ++r)
                if (isTopLevelRow(table, row(r))) rows.push_back(r);
            break;
        case LookupKind::subLevel:
            if (parentRow < 0) break;
            // Takes the unbroken run of indented rows right after the parent. For example, with
            // parent 4, rows 5 and 6 indented and row 7 not, the result is {5, 6}.
            for (int r = parentRow + 1; r < count && isIndentedRow(table, row(r)); ++r) rows.push_back(r);
            break;
        case LookupKind::secondLevel:
            if (parentRow < 0) break;
            // The same run, skipping its doubly indented rows.
            for (int r = parentRow + 1; r < count && isIndentedRow(table, row(r)); ++r)
                if (!isDoublyIndentedRow(table, row(r))) rows.push_back(r);
            break;
        case LookupKind::thirdLevel:
            if (parentRow < 0) break;
            for (int r = parentRow + 1; r < count && isDoublyIndentedRow(table, row(r)); ++r) rows.push_back(r);
            break;
    }
    return rows;
}

// One line per counted value: item name, value, count and the found row's label, separated by
// tabs, in the census's item and value order.
std::string censusLines(const ValueCensus& census, const SurveySettings& settings) {
    std::string out;
    for (const CensusItem& item : census.items) {
        const CodeTable& table = settings.table(item.table);
        for (const CensusValue& value : item.values) {
            appendEscaped(out, item.name);
            out += '\t';
            appendEscaped(out, value.value);
            out += '\t';
            out += std::to_string(value.count);
            out += '\t';
            // A value that found no row (-1), or a row beyond the labels, leaves the label column
            // empty.
            if (value.row >= 0 && static_cast<std::size_t>(value.row) < table.labels.size())
                appendEscaped(out, table.labels[static_cast<std::size_t>(value.row)]);
            out += '\n';
        }
    }
    return out;
}

}  // namespace pelka
