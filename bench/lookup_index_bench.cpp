// SPDX-License-Identifier: MIT
// The exact-match index of the code tables (ByteKeyIndex) against a
// std::unordered_map with the same hash, on the lookups a run does over the
// synthetic cases: every coded case field of every line, empty ones too, and
// the coded incident fields of the lines that carry an incident, each asked
// of its own table. First arg 0: the CP932 bytes of the fields, as a
// Shift-JIS file is read; 1: their UTF-16 units, as a UTF-16 file is read.
// The map's second arg: its largest load factor in percent (100, its own).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/bench_data.h"
#include "datafiles/lookups.h"
#include "settings/case_fields.h"
#include "text/cp932_bytes.h"

namespace pelka::bench {
namespace {

constexpr std::size_t kTables = kCodeTableCount;
constexpr std::size_t kCaseColumns = kCaseFields.size() - 1;  // no column for the incident block

struct Lookup {
    std::size_t table;
    std::string_view key;
};

// The synthetic lines hold the case items in their id order, then the
// incident items from the first after the patient number.
const FieldDescription& fieldOfColumn(std::size_t column) {
    return column < kCaseColumns ? kCaseFields[column] : kIncidentFields[column - kCaseColumns + 1];
}

bool isLookedUp(FieldRule rule) {
    switch (rule) {
        case FieldRule::code:
        case FieldRule::site1:
        case FieldRule::site2:
        case FieldRule::category1:
        case FieldRule::category2:
        case FieldRule::cause1:
        case FieldRule::cause2:
        case FieldRule::cause3: return true;
        default: return false;
    }
}

std::string_view bytesOf(std::u16string_view text) {
    return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)};
}

// Every field of `line` split at commas, as bytes of `Unit`s.
template <typename Unit>
std::vector<std::basic_string_view<Unit>> fieldsOf(std::basic_string_view<Unit> line) {
    std::vector<std::basic_string_view<Unit>> fields;
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find(Unit(','), start);
        fields.push_back(line.substr(start, end - start));
        if (end == line.npos) return fields;
        start = end + 1;
    }
}

// The lookups of one line; incident fields only when the line carries one.
template <typename Unit, typename AsKey>
void appendLookups(std::basic_string_view<Unit> line, AsKey asKey, std::vector<Lookup>& lookups) {
    const auto fields = fieldsOf(line);
    bool incident = false;
    for (std::size_t c = kCaseColumns; c < fields.size(); ++c) incident = incident || !fields[c].empty();
    const std::size_t columns = incident ? fields.size() : kCaseColumns;
    for (std::size_t c = 0; c < columns; ++c) {
        const FieldDescription& field = fieldOfColumn(c);
        if (isLookedUp(field.rule)) lookups.push_back({static_cast<std::size_t>(field.table), asKey(fields[c])});
    }
}

std::vector<Lookup> lookupsOfRun(bool utf16) {
    const BenchData& d = benchData();
    std::vector<Lookup> lookups;
    if (utf16) {
        for (const std::u16string_view line : d.lines) appendLookups(line, bytesOf, lookups);
        return lookups;
    }
    const std::string_view all(d.cp932);
    for (std::size_t start = 0; start < all.size();) {
        const std::size_t end = all.find("\r\n", start);
        appendLookups(
            all.substr(start, end - start), [](std::string_view b) { return b; }, lookups);
        start = end + 2;
    }
    return lookups;
}

// The mapping strings of every table in row order, as the index of a run
// takes them: their UTF-16 units, or the CP932 bytes of those CP932 carries.
std::vector<std::vector<std::string>> keysOfTables(bool utf16) {
    const SurveySettings& s = benchData().settings;
    std::vector<std::vector<std::string>> tables(kTables);
    for (std::size_t t = 0; t < kTables; ++t) {
        const CodeTable& table = s.table(static_cast<CodeTableId>(t));
        for (std::size_t row = 0; row < table.rowCount(); ++row) {
            std::optional<std::string> key =
                utf16 ? std::string(bytesOf(table.mappings[row])) : text::canonicalCp932Of(table.mappings[row]);
            if (key) tables[t].push_back(std::move(*key));
        }
    }
    return tables;
}

void countFound(benchmark::State& state, std::size_t lookups, std::int64_t found) {
    state.counters["per_lookup"] = benchmark::Counter(
        static_cast<double>(lookups), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["hits"] = benchmark::Counter(static_cast<double>(found) / static_cast<double>(lookups));
}

void BM_ByteKeyIndexFind(benchmark::State& state) {
    const bool utf16 = state.range(0) != 0;
    const std::vector<Lookup> lookups = lookupsOfRun(utf16);
    std::vector<ByteKeyIndex> indexes(kTables);
    const auto keys = keysOfTables(utf16);
    for (std::size_t t = 0; t < kTables; ++t)
        for (const std::string& key : keys[t]) indexes[t].add(key);
    std::int64_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const Lookup& l : lookups) found += indexes[l.table].find(l.key) >= 0;
        benchmark::DoNotOptimize(found);
    }
    countFound(state, lookups.size(), found);
}
BENCHMARK(BM_ByteKeyIndexFind)->Arg(0)->Arg(1);

void BM_UnorderedMapFind(benchmark::State& state) {
    const bool utf16 = state.range(0) != 0;
    const std::vector<Lookup> lookups = lookupsOfRun(utf16);
    const auto keys = keysOfTables(utf16);
    std::vector<std::unordered_map<std::string_view, int, ByteKeyHash>> maps(kTables);
    for (std::size_t t = 0; t < kTables; ++t) {
        maps[t].max_load_factor(static_cast<float>(state.range(1)) / 100.0f);
        for (const std::string& key : keys[t]) maps[t].emplace(key, static_cast<int>(maps[t].size()));
    }
    std::int64_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const Lookup& l : lookups) {
            const auto& map = maps[l.table];
            const auto it = map.find(l.key);
            found += (it != map.end() ? it->second : -1) >= 0;
        }
        benchmark::DoNotOptimize(found);
    }
    countFound(state, lookups.size(), found);
}
BENCHMARK(BM_UnorderedMapFind)->ArgsProduct({{0, 1}, {100, 25, 10}});

}  // namespace
}  // namespace pelka::bench
