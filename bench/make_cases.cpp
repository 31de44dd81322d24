// SPDX-License-Identifier: MIT
// Writes a deterministic synthetic case file for benchmarks and scale tests:
// single-file layout (the 20 incident columns follow the case columns), a line
// of item names first, spellings from the built-in catalogue, Japanese free
// texts, full-width digits in some numbers, an incident on one case in ten and
// cases spread over three years (most of them in the survey year).
//
//   make_cases N OUT_PREFIX [SURVEY_YEAR]
// writes OUT_PREFIX.sjis.csv (CP932), OUT_PREFIX.utf16.csv (UTF-16LE) and
// OUT_PREFIX.quoted.sjis.csv (CP932, every field in quote marks, as some
// hospital systems write them).

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/synthetic_cases.h"
#include "settings/survey_settings.h"
#include "text/cp932.h"

using pelka::bench::CaseWriter;
using pelka::bench::Random;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: make_cases N OUT_PREFIX [SURVEY_YEAR]\n";
        return 2;
    }
    const std::size_t cases = std::strtoull(argv[1], nullptr, 10);
    const std::string prefix = argv[2];
    const int surveyYear = argc > 3 ? std::atoi(argv[3]) : 2025;

    pelka::SurveySettings settings;
    settings.resetToDefaults();
    const CaseWriter writer(settings, surveyYear);
    Random random(20251215);

    std::ofstream sjis(prefix + ".sjis.csv", std::ios::binary);
    std::ofstream utf16(prefix + ".utf16.csv", std::ios::binary);
    std::ofstream quoted(prefix + ".quoted.sjis.csv", std::ios::binary);
    pelka::text::Cp932Encoder encoder;
    std::string sjisBlock;
    std::string quotedBlock;
    std::u16string utf16Block;
    auto flush = [&] {
        sjis.write(sjisBlock.data(), static_cast<std::streamsize>(sjisBlock.size()));
        utf16.write(reinterpret_cast<const char*>(utf16Block.data()),
                    static_cast<std::streamsize>(utf16Block.size() * sizeof(char16_t)));  // little-endian hosts
        quoted.write(quotedBlock.data(), static_cast<std::streamsize>(quotedBlock.size()));
        quotedBlock.clear();
        sjisBlock.clear();
        utf16Block.clear();
    };
    auto emit = [&](const std::u16string& line) {
        encoder.encode(line, sjisBlock);
        sjisBlock += "\r\n";
        encoder.encode(pelka::bench::quotedEveryField(line), quotedBlock);
        quotedBlock += "\r\n";
        utf16Block += line;
        utf16Block += u"\r\n";
        if (sjisBlock.size() > (1u << 20)) flush();
    };
    emit(writer.header());
    for (std::size_t n = 0; n < cases; ++n) emit(writer.caseLine(n, random));
    flush();
    return sjis && utf16 && quoted ? 0 : 1;
}
