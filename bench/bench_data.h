// SPDX-License-Identifier: MIT
#pragma once
// Inputs shared by the micro-benchmarks, made once per process: the default
// settings and 10,000 synthetic case lines in every form the stages take.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bench/synthetic_cases.h"
#include "settings/survey_settings.h"

namespace pelka::bench {

inline constexpr int kSurveyYear = 2024;
inline constexpr std::size_t kCases = 10000;

struct BenchData {
    SurveySettings settings;
    std::u16string text;                     // the case lines, CR LF after each
    std::string cp932;                       // the same, as a CP932 file holds them
    std::string utf16le;                     // the same, as a UTF-16LE file holds them
    std::vector<std::u16string_view> lines;  // views into `text`, without line ends
};

const BenchData& benchData();

}  // namespace pelka::bench
