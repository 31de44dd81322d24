// SPDX-License-Identifier: MIT
#include "report/report_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "report/case_line_fields.h"
#include "report/case_tallies.h"
#include "report/hospital_counts.h"
#include "report/row_problems.h"
#include "settings/case_fields.h"
#include "settings/label_indent.h"
#include "text/cp932.h"
#include "text/numbers.h"

namespace pelka {
namespace {

// Splits a key line at every "_" after dropping a trailing CR LF, so "A_B\r\n" gives {"A", "B"};
// two "_" in a row give an empty key between them, and an empty line gives one empty key.
std::vector<std::string_view> keysOf(std::string_view line) {
    if (line.ends_with("\r\n")) line.remove_suffix(2);
    std::vector<std::string_view> keys;
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find('_', start);
        keys.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return keys;
        start = end + 1;
    }
}

// How one field of a case line is checked: the written fields of the two
// column maps in order, the albumin amount giving two (its amount and the
// fixed unit).
struct LineField {
    // Key of this field in the case key line; the entries of kLineFields follow that line's order,
    // which lineFieldsFollowTheCaseKeyLine enforces.
    std::string_view key;
    ReportForm form = ReportForm::none;
    FieldRule rule = FieldRule::text;
    CodeTableId table = CodeTableId::asaPs;
};

// Built at compile time: fields whose form is none are skipped, and after the albumin amount an
// extra ALB5UNIT entry is placed with form none, so checkCaseLine demands the literal "1" there.
constexpr std::array<LineField, kIncidentLineFieldCount> kLineFields = [] {
    std::array<LineField, kIncidentLineFieldCount> fields{};
    std::size_t n = 0;
    for (const FieldDescription& f : kCaseFields) {
        if (f.form == ReportForm::none) continue;
        fields[n++] = {f.key, f.form, f.rule, f.table};
        if (f.form == ReportForm::amountOfAlbumin)
            fields[n++] = {"ALB5UNIT", ReportForm::none, FieldRule::text, f.table};
    }
    // The incident fields follow the case fields, so the first kCaseLineFieldCount entries are
    // exactly the fields of a line without an incident.
    for (const FieldDescription& f : kIncidentFields)
        if (f.form != ReportForm::none) fields[n++] = {f.key, f.form, f.rule, f.table};
    return fields;
}();

// Walks kCaseKeyLine key by key, expecting "_" after each key but the last and CR LF after the
// last. It also requires entry 25 to be POSTSCRIPT, so that a 26-field line ends where the
// incident fields begin.
consteval bool lineFieldsFollowTheCaseKeyLine() {
    std::string_view line = kCaseKeyLine;
    for (std::size_t i = 0; i < kLineFields.size(); ++i) {
        if (!line.starts_with(kLineFields[i].key)) return false;
        line.remove_prefix(kLineFields[i].key.size());
        const std::string_view end = i + 1 < kLineFields.size() ? "_" : "\r\n";
        if (!line.starts_with(end)) return false;
        line.remove_prefix(end.size());
    }
    return line.empty() && kLineFields[kCaseLineFieldCount - 1].key == "POSTSCRIPT";
}
// Evaluated only at compile time; a key that is not in kLineFields reaches the throw, which stops
// compilation instead of yielding an index.
consteval std::size_t lineFieldIndex(std::string_view key) {
    for (std::size_t i = 0; i < kLineFields.size(); ++i)
        if (kLineFields[i].key == key) return i;
    throw "no field of the case line has this key";
}
constexpr std::size_t kCause1Field = lineFieldIndex("cause1");

static_assert(lineFieldsFollowTheCaseKeyLine(), "a check for every field of the case key line, in its order");

const SurveySettings& catalogue() { return surveyTables(); }

// The double indent is tested first, so a label that passes both tests is given level 2.
int levelOf(std::u16string_view label) { return isDoublyIndentedLabel(label) ? 2 : isIndentedLabel(label) ? 1 : 0; }

// With signAllowed, one leading "-" may precede the digits; "", "-" and anything holding a
// non-digit are rejected, and no length limit is applied.
bool isWholeNumber(std::u16string_view text, bool signAllowed) {
    if (signAllowed && !text.empty() && text.front() == u'-') text.remove_prefix(1);
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Reads decimal digits only and takes no sign, so it is used only on text that has passed
// isWholeNumber(text, false).
std::int64_t numberOf(std::u16string_view text) {
    std::int64_t value = 0;
    for (const char16_t c : text) value = value * 10 + (c - u'0');
    return value;
}

std::u16string quoted(std::u16string_view text) { return u"「" + std::u16string(text) + u"」"; }

// Twenty-four chars hold any int64 value, which needs at most twenty digits and a sign; each ASCII
// char is widened to one char16_t.
std::u16string decimal(std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::u16string(digits, end);
}

// Fixed notation with exactly one decimal, so 6 gives "6.0" and 2.5 gives "2.5"; the summary's
// SUBTOTAL and TOTAL are compared against this exact text.
std::u16string oneDecimal(float value) {
    char digits[64];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1).ptr;
    return std::u16string(digits, end);
}

// Collects problems and read cases into the ReadReport it was given, which it holds by reference
// and which must outlive it.
class Checker {
public:
    explicit Checker(ReadReport& report) : r_(report) {}

    void problem(std::size_t line, std::string_view key, std::u16string what) {
        r_.problems.push_back({line, key, std::move(what)});
    }

    // The row of `table` at `level` (under `parent` when it is not -1) whose
    // code is `code`; -1 when none is.
    static std::int32_t rowOfCode(CodeTableId table, std::u16string_view code, int level, std::int32_t parent) {
        // With no parent, the whole table is scanned and only rows at `level` can match. With a
        // parent, the scan starts just below it and stops at the first row shallower than `level`,
        // which ends the parent's subtree; deeper rows are skipped. For example, parent 3 at level
        // 0 with level 1 checks rows 4 onward until the next level-0 row.
        const std::vector<std::u16string>& labels = catalogue().table(table).labels;
        for (std::size_t row = parent < 0 ? 0 : static_cast<std::size_t>(parent) + 1; row < labels.size(); ++row) {
            const int rowLevel = levelOf(labels[row]);
            if (parent >= 0 && rowLevel < level) break;
            if (rowLevel == level && LabelCode(labels[row]) == code) return static_cast<std::int32_t>(row);
        }
        return -1;
    }

    // The line is cut at every "_". A case without an incident is written with a trailing "_",
    // giving 27 pieces with an empty last, which is dropped; 46 pieces mark a case with an
    // incident. Any other count is reported once, and the line is not added to the cases.
    void checkCaseLine(std::size_t lineNo, std::u16string_view text) {
        std::vector<std::u16string_view> pieces;
        for (std::size_t start = 0;;) {
            const std::size_t end = text.find(u'_', start);
            pieces.push_back(
                text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start));
            if (end == std::u16string_view::npos) break;
            start = end + 1;
        }
        ReportCase c;
        // -1 stays in every field that names no row, including all incident fields of a 26-field
        // line and every field whose code was not found.
        c.rows.fill(-1);
        if (pieces.size() == kCaseLineFieldCount + 1 && pieces.back().empty()) {
            pieces.pop_back();
        } else if (pieces.size() == kIncidentLineFieldCount) {
            c.hasIncident = true;
        } else {
            problem(lineNo, {},
                    u"項目の数が" + decimal(static_cast<std::int64_t>(pieces.size())) +
                        u"個です（偶発症のない症例は26個、ある症例は46個のはずです）");
            return;
        }
        const auto& fields = kLineFields;
        // The nine factors are asked for the first cause heading alone; under
        // a cause that is itself at fault they are not judged.
        const bool causeKnown = c.hasIncident && rowOfCode(CodeTableId::cause, pieces[kCause1Field], 0, -1) >= 0;
        const bool factorsAsked = causeKnown && rowOfCode(CodeTableId::cause, pieces[kCause1Field], 0, -1) == 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            c.fields[i] = std::u16string(pieces[i]);
            const LineField& f = fields[i];
            const std::u16string_view v = pieces[i];
            switch (f.form) {
                // Only ALB5UNIT has this form: a fixed unit that must read "1".
                case ReportForm::none:
                    if (v != u"1") problem(lineNo, f.key, quoted(v) + u"は「1」のはずです");
                    break;
                // An empty amount fails as well, since isWholeNumber needs at least one digit.
                case ReportForm::amount:
                case ReportForm::amountOfAlbumin:
                    if (!isWholeNumber(v, true)) problem(lineNo, f.key, quoted(v) + u"は数値ではありません");
                    break;
                case ReportForm::freeText: break;
                // The whole label text, not its code, must equal an entry; the row is the entry's
                // position in the table.
                case ReportForm::label: {
                    const std::vector<std::u16string>& labels = catalogue().table(f.table).labels;
                    const auto at = std::find(labels.begin(), labels.end(), v);
                    if (at == labels.end())
                        problem(lineNo, f.key, notInTable(v, f.table));
                    else
                        c.rows[i] = static_cast<std::int32_t>(at - labels.begin());
                    break;
                }
                // An empty complication is allowed. A code is matched against the code part of
                // each entry, and the row is an index into complicationCodes rather than into a
                // code table.
                case ReportForm::complicationCode: {
                    if (v.empty()) break;
                    const std::vector<std::u16string>& codes = catalogue().complicationCodes;
                    const auto at = std::find_if(codes.begin(), codes.end(),
                                                 [&](const std::u16string& entry) { return LabelCode(entry) == v; });
                    if (at == codes.end())
                        problem(lineNo, f.key, notInTable(v, f.table));
                    else
                        c.rows[i] = static_cast<std::int32_t>(at - codes.begin());
                    break;
                }
                // Factors reach the code check only under the first cause heading; under any other
                // known cause they must be empty.
                case ReportForm::factor:
                    if (!causeKnown) break;
                    if (!factorsAsked) {
                        if (!v.empty()) problem(lineNo, f.key, quoted(v) + u"：原因が麻酔管理でないときは空のはずです");
                        break;
                    }
                    [[fallthrough]];
                case ReportForm::code: checkCode(lineNo, f, v, i, c); break;
            }
        }
        r_.cases.push_back(std::move(c));
    }

    void checkSummaryLine(std::u16string_view text) {
        constexpr std::size_t line = 2;
        std::vector<std::u16string_view> values;
        for (std::size_t start = 0;;) {
            const std::size_t end = text.find(u'_', start);
            values.push_back(
                text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start));
            if (end == std::u16string_view::npos) break;
            start = end + 1;
        }
        for (const std::u16string_view v : values) r_.summary.emplace_back(v);
        if (values.size() != kSummaryValueCount) {
            problem(line, {},
                    u"項目の数が" + decimal(static_cast<std::int64_t>(values.size())) + u"個です（" +
                        decimal(kSummaryValueCount) + u"個のはずです）");
            return;
        }
        // `at` indexes `values` directly; it is used only after the count check, so every summary
        // key has a value.
        const std::vector<std::string_view>& keys = summaryKeys();
        const auto at = [&](std::string_view key) { return values[summaryIndex(key)]; };
        if (const std::u16string_view v = at("HOSPITAL"); !(v.size() == 1 && v[0] >= u'1' && v[0] <= u'6'))
            problem(line, "HOSPITAL", quoted(v) + u"：病院の種類は1から6の数字のはずです");
        // The search starts past entry 0, so "未選択" is refused along with any text not in the list.
        if (const std::u16string_view v = at("LOCATION");
            std::find(LocationCodes.begin() + 1, LocationCodes.end(), v) == LocationCodes.end())
            problem(line, "LOCATION", quoted(v) + u"：病院の所在地はaからhの符号のはずです");
        for (const std::string_view key :
             {"BEDS", "OPERATION", "STOP", "SPECIALISTS", "FULLTIME", "PARTTIME", "NOVICE"})
            if (!isCountText(at(key))) problem(line, key, quoted(at(key)) + u"は数値ではありません");
        // Only the four staff fields are set, and staffSums recomputes the sums from them. For
        // example, specialists 2, full-time 3 and part-time 1 give a subtotal of "6.0", and with 4
        // rotators a total of "10.0".
        HospitalInfo staff;
        staff.fullTimeSpecialists = at("SPECIALISTS");
        staff.fullTimeAnaesthetists = at("FULLTIME");
        staff.partTimeAnaesthetists = at("PARTTIME");
        staff.rotators = at("NOVICE");
        const StaffSums sums = staffSums(staff);
        if (const std::u16string want = oneDecimal(sums.subtotal); at("SUBTOTAL") != want)
            problem(
                line, "SUBTOTAL",
                quoted(at("SUBTOTAL")) + u"：常勤専門医・常勤麻酔科医・非常勤麻酔科医の和" + want + u"と合いません");
        if (const std::u16string want = oneDecimal(sums.total); at("TOTAL") != want)
            problem(line, "TOTAL",
                    quoted(at("TOTAL")) + u"：麻酔科医の和にローテーターを加えた" + want + u"と合いません");
        // The counts, then their sums, group by group.
        const std::size_t first = summaryIndex("Am"), last = summaryIndex("aTOTAL");
        bool countsRead = true;
        for (std::size_t i = first; i <= last; ++i) {
            if (!isWholeNumber(values[i], false)) {
                problem(line, keys[i], quoted(values[i]) + u"は数値ではありません");
                countsRead = false;
            }
        }
        // For example, 120 case lines read with STOP "3" require ANESTHESIA "123". Only lines with
        // a correct field count were added to the cases, so a line cut short lowers the expected
        // number.
        if (const std::u16string_view v = at("ANESTHESIA"); !isWholeNumber(v, false))
            problem(line, "ANESTHESIA", quoted(v) + u"は数値ではありません");
        else if (isCountText(at("STOP"))) {
            const std::int64_t want = static_cast<std::int64_t>(r_.cases.size()) + text::readInteger(at("STOP"));
            if (numberOf(v) != want)
                problem(line, "ANESTHESIA",
                        quoted(v) + u"：症例の行の数と供給停止症例数の和" + decimal(want) + u"と合いません");
        }
        if (at("FileFormatVersion") != u"4.0")
            problem(line, "FileFormatVersion", quoted(at("FileFormatVersion")) + u"：この形式の版は「4.0」です");
        if (countsRead) checkCounts(values);
    }

private:
    // An empty code gets a "no code" message naming the table, rather than a quoted empty string.
    static std::u16string notInTable(std::u16string_view v, CodeTableId table) {
        if (v.empty()) return u"符号がありません（" + std::u16string(codeTableName(table)) + u"）";
        return quoted(v) + u"は「" + std::u16string(codeTableName(table)) + u"」の表にない符号です";
    }

    // Second-level codes are looked up under the row of the previous field, and cause3 at level 2
    // under cause2. FieldRule::code accepts a code at any level; other rules at level 0 accept
    // only top-level rows.
    void checkCode(std::size_t lineNo, const LineField& f, std::u16string_view v, std::size_t i, ReportCase& c) {
        int level = 0;
        std::int32_t parent = -1;
        switch (f.rule) {
            case FieldRule::site2:
            case FieldRule::category2:
            case FieldRule::cause2: level = 1, parent = c.rows[i - 1]; break;
            case FieldRule::cause3: level = 2, parent = c.rows[i - 1]; break;
            default: break;
        }
        // Without this return, a child code would be reported again under a parent that was itself
        // reported.
        if (level > 0 && parent < 0) return;  // the level above is already at fault
        const std::int32_t row =
            level == 0 && f.rule == FieldRule::code ? anyRowOfCode(f.table, v) : rowOfCode(f.table, v, level, parent);
        if (row >= 0) {
            c.rows[i] = row;
            return;
        }
        // Only a non-empty code gets the message naming its parent's label; an empty one gets
        // notInTable's "no code" message.
        if (level > 0 && !v.empty())
            problem(lineNo, f.key,
                    quoted(v) + u"は「" +
                        std::u16string(trimIdeographicSpaces(
                            catalogue().table(f.table).labels[static_cast<std::size_t>(parent)])) +
                        u"」の下にない符号です");
        else
            problem(lineNo, f.key, notInTable(v, f.table));
    }

    // An empty code never matches, even where a label's code part is empty.
    static std::int32_t anyRowOfCode(CodeTableId table, std::u16string_view code) {
        const std::vector<std::u16string>& labels = catalogue().table(table).labels;
        for (std::size_t row = 0; row < labels.size(); ++row)
            if (LabelCode(labels[row]) == code && !code.empty()) return static_cast<std::int32_t>(row);
        return -1;
    }

    // Each count against the case lines, each sum against its counts.
    void checkCounts(const std::vector<std::u16string_view>& values) {
        constexpr std::size_t line = 2;
        const std::vector<std::string_view>& keys = summaryKeys();
        CaseTallies counted;
        // The index into caseLineKeys is also an index into ReportCase::rows, because the
        // static_assert ties kLineFields to the key line's order.
        const auto field = [](std::string_view key) {
            const auto& k = caseLineKeys();
            return static_cast<std::size_t>(std::find(k.begin(), k.end(), key) - k.begin());
        };
        const std::size_t age = field("AGE"), sex = field("SEX"), asa = field("ASAPS"), site = field("PART2"),
                          position = field("POSITION"), method = field("ANESTHESIA");
        for (const ReportCase& c : r_.cases) {
            // Age and sex share one array with two entries per age row: age row 3 with sex row 1
            // counts in entry 7. A case missing either is left out.
            if (c.rows[age] >= 0 && c.rows[sex] >= 0)
                ++counted.ageBySex[static_cast<std::size_t>(c.rows[age] * 2 + c.rows[sex])];
            if (c.rows[asa] >= 0) ++counted.asaPs[static_cast<std::size_t>(c.rows[asa])];
            if (c.rows[site] >= 0) ++counted.site[static_cast<std::size_t>(c.rows[site])];
            if (c.rows[position] >= 0) ++counted.position[static_cast<std::size_t>(c.rows[position])];
            if (c.rows[method] >= 0) ++counted.method[static_cast<std::size_t>(c.rows[method])];
        }
        std::u16string expected;
        appendTallyValues(counted, catalogue().table(CodeTableId::surgicalSite), expected);
        std::size_t i = summaryIndex("Am");
        // Each value is paired with the next "_"-separated piece of `expected`; when the last "_"
        // has passed, find gives npos and substr takes the rest.
        for (std::size_t start = 0; i <= summaryIndex("aTOTAL"); ++i) {
            const std::size_t end = expected.find(u'_', start);
            const std::u16string_view want = std::u16string_view(expected).substr(start, end - start);
            start = end + 1;
            if (values[i] == want) continue;
            // A key containing "TOTAL" is reported as a sum, and any other key as a count.
            const bool isSum = keys[i].find("TOTAL") != std::string_view::npos;
            problem(line, keys[i],
                    quoted(values[i]) + (isSum ? u"：症例の行から数えた合計" : u"：症例の行から数えた数") +
                        std::u16string(want) + u"と合いません");
        }
    }

    ReadReport& r_;
};

}  // namespace

// Built once, on first use, from the defaults, so checks never depend on tables the user has
// edited; the language makes the first initialisation of a local static thread-safe.
const SurveySettings& surveyTables() {
    static const SurveySettings settings = [] {
        SurveySettings s;
        s.resetToDefaults();
        return s;
    }();
    return settings;
}

const std::vector<std::string_view>& summaryKeys() {
    static const std::vector<std::string_view> keys = keysOf(kSummaryKeyLine);
    return keys;
}

const std::vector<std::string_view>& caseLineKeys() {
    static const std::vector<std::string_view> keys = keysOf(kCaseKeyLine);
    return keys;
}

// An unknown key yields summaryKeys().size(), one past the last key.
std::size_t summaryIndex(std::string_view key) {
    const std::vector<std::string_view>& keys = summaryKeys();
    return static_cast<std::size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
}

std::u16string_view ReadReport::value(std::string_view key) const {
    const std::size_t i = summaryIndex(key);
    // A summary line shorter than the key's position gives an empty value, not an error.
    return i < summary.size() ? std::u16string_view(summary[i]) : std::u16string_view();
}

// An empty file gives one whole-file problem and nothing else.
ReadReport readReport(std::string_view bytes) {
    ReadReport report;
    Checker check(report);
    if (bytes.empty()) {
        check.problem(0, {}, u"報告ファイルが空です");
        return report;
    }
    std::size_t lineNo = 0;
    // Lines end at "\n". A file that ends in "\n" has no empty line after it; text after the last
    // "\n" is read as a line but reported for its missing CR LF, and it keeps any "\r".
    for (std::size_t start = 0; start < bytes.size();) {
        ++lineNo;
        std::size_t end = bytes.find('\n', start);
        const bool lastLine = end == std::string_view::npos;
        if (lastLine) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        start = lastLine ? bytes.size() : end + 1;
        if (lastLine)
            check.problem(lineNo, {}, u"最後の行に行末（CR LF）がありません");
        else if (line.ends_with('\r'))
            line.remove_suffix(1);
        else
            check.problem(lineNo, {}, u"行末が CR LF ではありません");
        // The two key lines are compared as raw bytes, without CR LF, and never decoded; the lines
        // from 4 on are case lines.
        if (lineNo == 1 || lineNo == 3) {
            const std::string_view want = lineNo == 1 ? kSummaryKeyLine : kCaseKeyLine;
            if (line != want.substr(0, want.size() - 2))
                check.problem(lineNo, {},
                              lineNo == 1 ? u"集計の項目名の行が報告ファイルの形式と違います"
                                          : u"症例の項目名の行が報告ファイルの形式と違います");
            continue;
        }
        // Decoding turns unreadable bytes into U+FFFD, which is reported once per line, while the
        // line is still checked.
        const std::u16string text = text::decodeCp932(line);
        if (text.find(u'\uFFFD') != std::u16string::npos)
            check.problem(lineNo, {}, u"Shift-JIS として読めない文字があります");
        if (lineNo == 2) continue;  // checked once the case lines are counted
        check.checkCaseLine(lineNo, text);
    }
    if (lineNo < 3)
        check.problem(lineNo + 1, {}, lineNo < 2 ? u"集計の行がありません" : u"症例の項目名の行がありません");
    if (lineNo >= 2) {
        // The summary line again, now that the cases are known.
        std::size_t start = bytes.find('\n') + 1;
        std::size_t end = bytes.find('\n', start);
        std::string_view line =
            bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        check.checkSummaryLine(text::decodeCp932(line));
        // The summary's problems were added last. The stable sort moves them before the case
        // lines' problems and keeps the order of problems within each line.
        std::stable_sort(report.problems.begin(), report.problems.end(),
                         [](const ReportProblem& a, const ReportProblem& b) { return a.line < b.line; });
    }
    return report;
}

// Each problem becomes "N行目", a space, the key, a full-width colon and the message. A line of 0
// drops the number, and with no key the colon is dropped too, leaving the bare message for
// whole-file problems.
std::u16string reportProblemsText(const std::vector<ReportProblem>& problems) {
    std::u16string out;
    for (const ReportProblem& p : problems) {
        if (p.line > 0) out += decimal(static_cast<std::int64_t>(p.line)) + u"行目";
        if (!p.key.empty()) {
            if (p.line > 0) out += u' ';
            out.append(p.key.begin(), p.key.end());
        }
        if (p.line > 0 || !p.key.empty()) out += u"：";
        out += p.what;
        out += u"\r\n";
    }
    return out;
}

}  // namespace pelka
