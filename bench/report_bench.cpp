// SPDX-License-Identifier: MIT
// The tallies, the report's case lines and their encoding.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_data.h"
#include "datafiles/row_interpreter.h"
#include "datafiles/tables.h"
#include "report/case_line_fields.h"
#include "report/case_tallies.h"
#include "report/report_layout.h"
#include "text/cp932.h"

namespace pelka::bench {
namespace {

// Holds the case and incident tables that the benchmarks below read, interpreted from the
// benchmark lines.
struct Tables {
    PatientTable cases;
    IncidentTable incidents;
};

// The tables are built once, on the first call, through the static local's initialiser, so no
// benchmark times the interpreting. Each line goes through one interpretPatientRow call that is
// handed both tables.
const Tables& tables() {
    static const Tables t = [] {
        Tables made;
        RowInterpreter interpreter(benchData().settings);
        for (const std::u16string_view line : benchData().lines)
            interpreter.interpretPatientRow(line, made.cases, made.incidents);
        return made;
    }();
    return t;
}

// Each iteration starts from a fresh CaseTallies so counts never build up across iterations. A
// true result from tallyCases means a row did not fit its counters; the run is then stopped with
// an error rather than timed.
void BM_TallyCases(benchmark::State& state) {
    const PatientTable& cases = tables().cases;
    for (auto _ : state) {
        CaseTallies tallies;
        if (tallyCases(cases, tallies)) {
            state.SkipWithError("a case row does not fit its counters");
            break;
        }
        benchmark::DoNotOptimize(tallies.site.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * cases.rowCount()));
}
BENCHMARK(BM_TallyCases);

void BM_SummaryValueLine(benchmark::State& state) {
    const SurveySettings& settings = benchData().settings;
    CaseTallies tallies;
    // The tallies are made once, outside the timed loop, so only building the summary line is
    // measured.
    tallyCases(tables().cases, tallies);
    std::u16string line;
    for (auto _ : state) {
        // Clearing keeps the string's capacity, so later iterations append into storage that is
        // already allocated.
        line.clear();
        appendSummaryValueLine(settings.hospital, tables().cases.rowCount(), tallies,
                               settings.table(CodeTableId::surgicalSite), line);
        benchmark::DoNotOptimize(line.data());
    }
}
BENCHMARK(BM_SummaryValueLine);

// Every case row as a report line (incident fields on the rows that carry
// one), written straight into the report's CP932 bytes.
void BM_BuildCaseLines(benchmark::State& state) {
    const ReportCodes codes(benchData().settings);
    const Tables& t = tables();
    LineBytes bytes;
    for (auto _ : state) {
        bytes.clear();
        std::size_t incident = 0;
        // Incident rows are matched by walking an index in step with the case rows. This needs the
        // incident table's caseRow values to be ascending. For example, with caseRow {3, 7}, case
        // row 3 takes incident 0 and case row 7 takes incident 1.
        for (std::size_t k = 0; k < t.cases.rowCount(); ++k) {
            BuildCaseFields(t.cases, k, codes, bytes);
            if (incident < t.incidents.rowCount() && t.incidents.caseRow[incident] == static_cast<std::int64_t>(k))
                BuildIncidentFields(t.incidents, incident++, codes, bytes);
            // Each report line ends in CR LF, as the case file's lines do.
            bytes.append("\r\n");
        }
        benchmark::DoNotOptimize(bytes.view().data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * t.cases.rowCount()));
}
BENCHMARK(BM_BuildCaseLines);

}  // namespace
}  // namespace pelka::bench
