// SPDX-License-Identifier: MIT
// CP932 decoding and encoding of case-file text.
#include <benchmark/benchmark.h>

#include "bench/bench_data.h"
#include "text/cp932.h"

namespace pelka::bench {
namespace {

void BM_DecodeCp932(benchmark::State& state) {
    const std::string& bytes = benchData().cp932;
    std::u16string out;
    for (auto _ : state) {
        // A new decoder on each iteration means no state from the previous pass carries into this
        // one. finish closes the input after the single decode call.
        text::Cp932Decoder decoder;
        out.clear();
        decoder.decode(bytes, out);
        decoder.finish(out);
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput is counted in input CP932 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeCp932);

void BM_EncodeCp932(benchmark::State& state) {
    const std::u16string& text = benchData().text;
    std::string out;
    for (auto _ : state) {
        text::Cp932Encoder encoder;
        out.clear();
        encoder.encode(text, out);
        benchmark::DoNotOptimize(out.data());
    }
    // Encoding is also counted in the CP932 size of the data, the same figure the decode benchmark
    // uses, so the two rates can be compared directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * benchData().cp932.size()));
}
BENCHMARK(BM_EncodeCp932);

}  // namespace
}  // namespace pelka::bench
