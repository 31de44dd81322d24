// SPDX-License-Identifier: MIT
#include "bench/bench_data.h"

#include <cstring>

#include "text/cp932.h"

namespace pelka::bench {
namespace {

// The case text is made once; the CP932 bytes, the UTF-16LE bytes and the line views are all
// derived from it, so each form holds the same cases.
BenchData makeBenchData() {
    BenchData d;
    d.settings.resetToDefaults();
    d.text = caseLines(d.settings, kCases, kSurveyYear);
    d.cp932 = text::encodeCp932(d.text);
    d.utf16le.resize(d.text.size() * 2);
    std::memcpy(d.utf16le.data(), d.text.data(), d.utf16le.size());  // little-endian hosts
    const std::u16string_view all(d.text);
    // Every line ends in CR LF, so after the last one start lands exactly on the text's end and
    // the loop stops.
    for (std::size_t start = 0; start < all.size();) {
        const std::size_t end = all.find(u"\r\n", start);
        d.lines.push_back(all.substr(start, end - start));
        start = end + 2;
    }
    return d;
}

}  // namespace

// Built on the first call only; later calls get the same object.
const BenchData& benchData() {
    static const BenchData data = makeBenchData();
    return data;
}

}  // namespace pelka::bench
