// SPDX-License-Identifier: MIT
// Line splitting, field splitting, interpretation of case lines and the
// lookups in the cause table.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "datafiles/data_file_reader.h"
#include "datafiles/lookups.h"
#include "datafiles/row_interpreter.h"
#include "datafiles/tables.h"
#include "tests/datafiles/scan_lookups.h"

namespace pelka::bench {
namespace {

// Arg 0: CP932 (decoding included), 1: UTF-16LE.
void BM_LinesOfBytes(benchmark::State& state) {
    // Only cp932 is tested for, so any argument other than the CP932 one reads the UTF-16LE bytes.
    const auto encoding = static_cast<DataEncoding>(state.range(0));
    const std::string& bytes = encoding == DataEncoding::cp932 ? benchData().cp932 : benchData().utf16le;
    for (auto _ : state) {
        // Summing the line lengths gives the callback a result that must be kept, so the line
        // splitting cannot be dropped as unused work.
        std::size_t units = 0;
        forEachLineOfBytes(bytes, encoding, [&](std::u16string_view line) { units += line.size(); });
        benchmark::DoNotOptimize(units);
    }
    // Bytes are counted in the form read, so the two arguments report throughput over inputs of
    // different sizes; items are the cases, one line each.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCases));
}
BENCHMARK(BM_LinesOfBytes)->Arg(0)->Arg(1);

void BM_SplitFields(benchmark::State& state) {
    const auto& lines = benchData().lines;
    // One TextFields is refilled for every line, so the loop times splitting into an existing
    // container rather than making a new one per line.
    TextFields fields;
    for (auto _ : state) {
        for (const std::u16string_view line : lines) {
            splitFieldsInto(line, u",", fields);
            benchmark::DoNotOptimize(fields.data());
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
}
BENCHMARK(BM_SplitFields);

// The same lines as their CP932 bytes, split where the reader splits them.
void BM_SplitCp932Fields(benchmark::State& state) {
    // The lines are split and copied out once before timing, so only the field splitting is
    // measured.
    std::vector<std::string> lines;
    forEachCp932LineOfBytes(benchData().cp932, [&](std::string_view line) { lines.emplace_back(line); });
    Cp932Fields fields;
    for (auto _ : state) {
        for (const std::string& line : lines) {
            splitCp932FieldsInto(line, ',', fields);
            // Reading the first field keeps the split's result live.
            std::string_view first = fields.view()[0];
            benchmark::DoNotOptimize(first);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
}
BENCHMARK(BM_SplitCp932Fields);

// Whole case lines into the tables, one in ten with an incident; the tables
// start afresh for every pass over the lines, as a run's tables grow from empty.
void BM_InterpretCaseLine(benchmark::State& state) {
    const BenchData& d = benchData();
    RowInterpreter interpreter(d.settings);
    for (auto _ : state) {
        PatientTable cases;
        IncidentTable incidents;
        for (const std::u16string_view line : d.lines) interpreter.interpretPatientRow(line, cases, incidents);
        // Passing the table's data keeps the interpretation from being discarded.
        benchmark::DoNotOptimize(cases.patientNumber.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * d.lines.size()));
}
BENCHMARK(BM_InterpretCaseLine);

// Every level-1/2/3 path of the cause table, spelled as the defaults spell it.
struct CausePath {
    std::u16string_view cause1, cause2, cause3;
};

// children(cause, -1, 0) yields the level-1 entries and each nested call takes its parent's index
// and the next level, so a level-1 or level-2 entry with no children adds no path; each path keeps
// the mapping texts, not indexes.
std::vector<CausePath> causePaths(const CodeTable& cause) {
    std::vector<CausePath> paths;
    for (const std::size_t c1 : children(cause, -1, 0))
        for (const std::size_t c2 : children(cause, static_cast<int>(c1), 1))
            for (const std::size_t c3 : children(cause, static_cast<int>(c2), 2))
                paths.push_back({cause.mappings[c1], cause.mappings[c2], cause.mappings[c3]});
    return paths;
}

// Any object with top, second and third serves, so the indexed and the scanning lookups run over
// the same path list.
template <typename Lookups>
void runCauseLookups(benchmark::State& state, const Lookups& lookups) {
    const std::vector<CausePath> paths = causePaths(benchData().settings.table(CodeTableId::cause));
    for (auto _ : state) {
        for (const CausePath& p : paths) {
            // Each level's result is the parent passed to the next level, as the three levels are
            // resolved in turn.
            const int c1 = lookups.top(p.cause1);
            const int c2 = lookups.second(p.cause2, c1);
            benchmark::DoNotOptimize(lookups.third(p.cause3, c2));
        }
    }
    // One item is one whole three-level chain, not one lookup.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * paths.size()));
}

void BM_CauseLookupsIndexed(benchmark::State& state) {
    // The index is built when this object is made, before runCauseLookups, so building it is
    // outside the timed loop.
    struct {
        IndexedCodeTable index{benchData().settings.table(CodeTableId::cause)};
        int top(std::u16string_view v) const { return index.topLevelLookup(v); }
        int second(std::u16string_view v, int p) const { return index.secondLevelLookup(v, p); }
        int third(std::u16string_view v, int p) const { return index.thirdLevelLookup(v, p); }
    } lookups;
    runCauseLookups(state, lookups);
}
BENCHMARK(BM_CauseLookupsIndexed);

// The plain scans that the index stands in for, as a yardstick.
void BM_CauseLookupsScan(benchmark::State& state) {
    struct {
        // No index is built here; each scan call takes the settings' cause table as it stands.
        const CodeTable& table = benchData().settings.table(CodeTableId::cause);
        int top(std::u16string_view v) const { return reference::topLevelLookup(table, v); }
        int second(std::u16string_view v, int p) const { return reference::secondLevelLookup(table, v, p); }
        int third(std::u16string_view v, int p) const { return reference::thirdLevelLookup(table, v, p); }
    } lookups;
    runCauseLookups(state, lookups);
}
BENCHMARK(BM_CauseLookupsScan);

}  // namespace
}  // namespace pelka::bench
