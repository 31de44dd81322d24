// SPDX-License-Identifier: MIT
// The census of distinct values per coded item over a case file, read from
// disk in pieces as the report run reads it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_data.h"
#include "datafiles/value_census.h"

namespace pelka::bench {
namespace {

// The synthetic cases as a CP932 file in the temporary folder, written once.
const std::filesystem::path& caseFile() {
    static const std::filesystem::path path = [] {
        std::filesystem::path file = std::filesystem::temp_directory_path() / "pelka_census_bench.sjis.csv";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << benchData().cp932;
        return file;
    }();
    return path;
}

void BM_ValueCensus(benchmark::State& state) {
    SurveySettings settings = benchData().settings;
    settings.patientFilePath = caseFile().u16string();
    settings.useIncidentFile = 0;
    for (auto _ : state) {
        const CensusResult result = takeValueCensus(settings, kSurveyYear);
        if (result.status != CensusStatus::ok) {
            state.SkipWithError("the case file could not be read");
            break;
        }
        benchmark::DoNotOptimize(result.census.items.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCases));
}
BENCHMARK(BM_ValueCensus)->UseRealTime();

}  // namespace
}  // namespace pelka::bench
