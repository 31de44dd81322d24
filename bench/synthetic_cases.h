// SPDX-License-Identifier: MIT
#pragma once
// The synthetic cases of the benchmarks: single-file layout (the 20 incident
// columns follow the case columns), spellings from the built-in catalogue,
// Japanese free texts, full-width digits in some numbers, an incident on one
// case in ten and cases spread over three years (most of them in the survey
// year). The same seed gives the same cases everywhere.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/catalogue.h"
#include "settings/survey_settings.h"

namespace pelka::bench {

// Our own generator so the file is the same with every standard library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    std::size_t below(std::size_t n) { return next() % n; }
    bool chance(unsigned percent) { return below(100) < percent; }

private:
    std::uint64_t state_;
};

inline int levelOf(std::u16string_view label) {
    int level = 0;
    while (level < static_cast<int>(label.size()) && label[static_cast<std::size_t>(level)] == u'\u3000') ++level;
    return level;
}

// Rows of `level` directly under `parent` (or all top rows when parent is -1).
inline std::vector<std::size_t> children(const CodeTable& table, int parent, int level) {
    std::vector<std::size_t> rows;
    for (std::size_t row = static_cast<std::size_t>(parent + 1); row < table.labels.size(); ++row) {
        const int rowLevel = levelOf(table.labels[row]);
        if (parent >= 0 && rowLevel < level) break;
        if (rowLevel == level) rows.push_back(row);
    }
    return rows;
}

inline std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

inline std::u16string fullWidth(const std::string& digits) {
    std::u16string out;
    for (char c : digits) out.push_back(c >= '0' && c <= '9' ? static_cast<char16_t>(u'０' + (c - '0')) : c);
    return out;
}

class CaseWriter {
public:
    CaseWriter(const SurveySettings& settings, int surveyYear) : s_(settings), year_(surveyYear) {}

    std::u16string header() const {
        std::u16string line;
        for (std::size_t id = 0; id + 1 < patientItemNames().size(); ++id)
            append(line, std::u16string(patientItemNames()[id]));
        for (std::size_t id = 1; id < incidentItemNames().size(); ++id)
            append(line, std::u16string(incidentItemNames()[id]));
        line.pop_back();
        return line;
    }

    std::u16string caseLine(std::size_t n, Random& r) const {
        std::u16string line;
        append(line, number(static_cast<int>(100000 + n), r));
        append(line, date(r));
        append(line, any(CodeTableId::ageClass, r));
        append(line, any(CodeTableId::sex, r));
        append(line, any(CodeTableId::asaPs, r));
        const CodeTable& sites = s_.table(CodeTableId::surgicalSite);
        const std::size_t part1 = pick(children(sites, -1, 0), r);
        append(line, sites.mappings[part1]);
        append(line, sites.mappings[pick(children(sites, static_cast<int>(part1), 1), r)]);
        append(line, any(CodeTableId::position, r));
        append(line, any(CodeTableId::anaesthesiaMethod, r));
        for (int i = 0; i < 3; ++i) append(line, r.chance(20) ? complication(r) : u"");
        for (int product = 0; product < 5; ++product) {
            append(line, r.chance(15) ? number(static_cast<int>(r.below(20) * 2), r) : u"0");
            append(line, any(CodeTableId::bloodUnit, r));
        }
        append(line, number(static_cast<int>(r.below(4)), r));  // albumin
        const bool other = r.chance(5);
        append(line, other ? u"アルブミン25%" : u"");
        append(line, other ? number(50, r) : u"0");
        append(line, any(CodeTableId::bloodUnit, r));
        append(line, r.chance(10) ? u"術中_自己血回収あり" : u"");
        if (r.chance(10)) {
            appendIncident(line, r);
        } else {
            line.append(19, u',');
        }
        return line;
    }

private:
    static void append(std::u16string& line, const std::u16string& field) {
        line += field;
        line += u',';
    }
    static std::size_t pick(const std::vector<std::size_t>& rows, Random& r) { return rows[r.below(rows.size())]; }

    std::u16string any(CodeTableId id, Random& r) const {
        const CodeTable& t = s_.table(id);
        return t.mappings[r.below(t.mappings.size())];
    }
    std::u16string complication(Random& r) const {
        const CodeTable& t = s_.table(CodeTableId::complication);
        std::size_t row = r.below(t.mappings.size());
        if (t.mappings[row] == u"---") ++row;  // a group row is no diagnosis
        return t.mappings[row];
    }
    static std::u16string number(int value, Random& r) {
        const std::string digits = std::to_string(value);
        return r.chance(5) ? fullWidth(digits) : ascii(digits);
    }
    std::u16string date(Random& r) const {
        const int year = r.chance(80) ? year_ : year_ - 1 - static_cast<int>(r.below(2));
        const std::string y = std::to_string(year), m = std::to_string(1 + r.below(12)),
                          d = std::to_string(1 + r.below(28));
        switch (r.below(4)) {
            case 0: return ascii(y + "/" + m + "/" + d);
            case 1: return ascii(y) + u"年" + ascii(m) + u"月" + ascii(d) + u"日";
            case 2: return fullWidth(y) + u"／" + fullWidth(m) + u"／" + fullWidth(d);
            default: return ascii(y + "/" + m + "/" + d + " 9:30");
        }
    }
    void appendIncident(std::u16string& line, Random& r) const {
        const CodeTable& cat = s_.table(CodeTableId::incidentCategory);
        const std::size_t category1 = pick(children(cat, -1, 0), r);
        append(line, cat.mappings[category1]);
        append(line, cat.mappings[pick(children(cat, static_cast<int>(category1), 1), r)]);
        append(line, any(CodeTableId::onsetTime, r));
        append(line, any(CodeTableId::preventability, r));
        append(line, any(CodeTableId::outcomeClass, r));
        const CodeTable& cause = s_.table(CodeTableId::cause);
        const std::size_t cause1 = pick(children(cause, -1, 0), r);
        const std::size_t cause2 = pick(children(cause, static_cast<int>(cause1), 1), r);
        append(line, cause.mappings[cause1]);
        append(line, cause.mappings[cause2]);
        append(line, cause.mappings[pick(children(cause, static_cast<int>(cause2), 2), r)]);
        for (int factor = 0; factor < 9; ++factor) append(line, any(CodeTableId::contributionLevel, r));
        append(line, r.chance(50) ? u"VF_2回、除細動で回復" : u"");
        append(line, r.chance(30) ? u"後遺症なし" : u"");
        line += r.chance(30) ? u"確認不足" : u"";
    }

    const SurveySettings& s_;
    int year_;
};

// The line as a system writes that quotes every field: each field in quote
// marks, a quote mark within it doubled. The synthetic lines hold no comma
// within a field, so they split at every comma.
inline std::u16string quotedEveryField(std::u16string_view line) {
    std::u16string quoted = u"\"";
    for (const char16_t c : line) {
        if (c == u',') {
            quoted += u"\",\"";
        } else {
            if (c == u'"') quoted += u'"';
            quoted += c;
        }
    }
    quoted += u'"';
    return quoted;
}

// `cases` case lines (no line of item names), each ending in CR LF.
inline std::u16string caseLines(const SurveySettings& settings, std::size_t cases, int surveyYear,
                                std::uint64_t seed = 20251215) {
    const CaseWriter writer(settings, surveyYear);
    Random random(seed);
    std::u16string text;
    for (std::size_t n = 0; n < cases; ++n) {
        text += writer.caseLine(n, random);
        text += u"\r\n";
    }
    return text;
}

}  // namespace pelka::bench
