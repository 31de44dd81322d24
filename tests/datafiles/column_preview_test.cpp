// SPDX-License-Identifier: MIT
#include "datafiles/column_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "datafiles/file_evidence.h"
#include "fixtures.h"
#include "text/shown_value.h"

namespace pelka {
namespace {

using fixtures::kCp932;

// Case map: number, date, a skipped column, sex, the incident block (two
// columns for an incident map of three entries), first surgical site.
SurveySettings previewSettings(const fixtures::TempFolder& folder, std::u16string_view cases) {
    SurveySettings s;
    s.resetToDefaults();
    // The -1 entry maps no item and 27 stands for the incident block, which takes two case
    // columns: the first incident item has no column in the case line, so only items 1 and 5 need
    // one.
    s.patientColumns.columnItems = {0, 1, -1, 3, 27, 5};
    s.incidentColumns.columnItems = {0, 1, 5};
    // The case text is encoded as CP932 before it is written, and the settings keep the file's
    // path as UTF-16.
    s.patientFilePath = folder.write("cases.csv", fixtures::encode(cases, kCp932)).u16string();
    return s;
}

// A header and two case lines of seven fields, each ended by CRLF; the preview uses only the
// header and the first case.
constexpr std::u16string_view kCases =
    u"番号,日付,メモ,性別,種類1,転帰,部位1\r\n"
    u"1,2025/4/1,x,M,危機的,無し,脳\r\n"
    u"2,2025/4/2,y,F,,,胸\r\n";

// One preview entry: the first column it reads (none when it reads no column), how many columns it
// spans, and its cell in the file's first and second lines.
struct Expected {
    std::optional<std::size_t> column;
    std::size_t columnCount;
    std::u16string firstLine, secondLine;
};

// Status and size are asserted first so that a failed read stops here and the loop never indexes
// past the entries.
void expectEntries(const ColumnPreview& preview, const std::vector<Expected>& expected) {
    ASSERT_EQ(preview.status, LineReadStatus::ok);
    ASSERT_EQ(preview.entries.size(), expected.size());
    for (std::size_t j = 0; j < expected.size(); ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(preview.entries[j].column, expected[j].column);
        EXPECT_EQ(preview.entries[j].columnCount, expected[j].columnCount);
        EXPECT_EQ(preview.entries[j].firstLine, expected[j].firstLine);
        EXPECT_EQ(preview.entries[j].secondLine, expected[j].secondLine);
    }
}

TEST(ColumnPreview, CaseMapWithTheIncidentsInTheCaseLine) {
    fixtures::TempFolder folder;
    const ColumnPreview preview = previewColumns(previewSettings(folder, kCases), ColumnMapKind::patient);
    EXPECT_EQ(preview.lineCount, 2u);  // the third line is never read
    EXPECT_EQ(preview.header.size(), 7u);
    // Worked columns: entries 0 to 3 take one column each, the block starts at 4 and spans 4 and
    // 5, so the surgical site starts at 6. A block entry shows no text of its own.
    expectEntries(preview, {{0, 1, u"番号", u"1"},
                            {1, 1, u"日付", u"2025/4/1"},
                            {2, 1, u"メモ", u"x"},  // a blank entry shows the column it skips
                            {3, 1, u"性別", u"M"},
                            {4, 2, u"", u""},
                            {6, 1, u"部位1", u"脳"}});
}

TEST(ColumnPreview, IncidentMapInsideTheCaseLine) {
    fixtures::TempFolder folder;
    const ColumnPreview preview = previewColumns(previewSettings(folder, kCases), ColumnMapKind::incident);
    // Inside the case line, incident item 0 reads no column, and items 1 and 5 read columns 4 and
    // 5, the block's place in the case map.
    expectEntries(preview, {{std::nullopt, 0, u"", u""}, {4, 1, u"種類1", u"危機的"}, {5, 1, u"転帰", u"無し"}});
}

TEST(ColumnPreview, WithASeparateIncidentFileTheBlockTakesNoCaseColumn) {
    fixtures::TempFolder folder;
    SurveySettings s = previewSettings(folder, kCases);
    // With an incident file the block takes no column in the case line, so the site entry moves
    // from column 6 to column 4.
    s.useIncidentFile = 1;
    s.incidentFilePath = folder.write("incidents.csv", fixtures::encode(u"患者,種類\r\n7,危機的", kCp932)).u16string();
    expectEntries(previewColumns(s, ColumnMapKind::patient), {{0, 1, u"番号", u"1"},
                                                              {1, 1, u"日付", u"2025/4/1"},
                                                              {2, 1, u"メモ", u"x"},
                                                              {3, 1, u"性別", u"M"},
                                                              {std::nullopt, 0, u"", u""},
                                                              {4, 1, u"種類1", u"危機的"}});
    // The incident map now reads the incident file from column 0; the file has two fields, so the
    // third entry shows empty cells.
    expectEntries(previewColumns(s, ColumnMapKind::incident),
                  {{0, 1, u"患者", u"7"}, {1, 1, u"種類", u"危機的"}, {2, 1, u"", u""}});
}

TEST(ColumnPreview, AFileShorterThanTheMap) {
    fixtures::TempFolder folder;
    // The file is a header without a line end, so only one line is read; every second-line cell is
    // empty, as are the header cells past its two fields.
    const ColumnPreview preview = previewColumns(previewSettings(folder, u"番号,日付"), ColumnMapKind::patient);
    EXPECT_EQ(preview.lineCount, 1u);
    expectEntries(preview, {{0, 1, u"番号", u""},
                            {1, 1, u"日付", u""},
                            {2, 1, u"", u""},
                            {3, 1, u"", u""},
                            {4, 2, u"", u""},
                            {6, 1, u"", u""}});
}

TEST(ColumnPreview, AnUnreadableFileIsTold) {
    fixtures::TempFolder folder;
    SurveySettings s = previewSettings(folder, kCases);
    s.patientFilePath = (folder.path() / "missing.csv").u16string();
    // A path to a file that is not there reports cannotOpen rather than empty entries.
    EXPECT_EQ(previewColumns(s, ColumnMapKind::patient).status, LineReadStatus::cannotOpen);
}

// The preview reads each file as the run will: here a TAB file with LF line
// ends under ",", and a UTF-16 file with its mark under 「SJIS」.
TEST(ColumnPreview, AFileIsReadInTheFormItsOwnBytesShow) {
    fixtures::TempFolder folder;
    SurveySettings s = previewSettings(folder, kCases);
    // This reference is the comma-separated, CRLF, CP932 file that each other form must match.
    const ColumnPreview expected = previewColumns(s, ColumnMapKind::patient);
    std::u16string tabs(kCases);
    std::replace(tabs.begin(), tabs.end(), u',', u'\t');
    std::u16string lfTabs = tabs;
    // Each pass removes the CR of one CRLF pair and leaves LF, stopping when find returns npos.
    for (std::size_t at; (at = lfTabs.find(u"\r\n")) != std::u16string::npos;) lfTabs.erase(at, 1);
    // First the TAB text with LF ends in CP932, then the TAB text with CRLF ends as UTF-16LE
    // behind the FF FE mark.
    for (const std::string& bytes : {fixtures::encode(lfTabs, kCp932), "\xFF\xFE" + fixtures::utf16le(tabs)}) {
        folder.write("cases.csv", bytes);
        const ColumnPreview preview = previewColumns(s, ColumnMapKind::patient);
        EXPECT_EQ(preview.header, expected.header);
        ASSERT_EQ(preview.entries.size(), expected.entries.size());
        for (std::size_t j = 0; j < expected.entries.size(); ++j) {
            EXPECT_EQ(preview.entries[j].firstLine, expected.entries[j].firstLine) << j;
            EXPECT_EQ(preview.entries[j].secondLine, expected.entries[j].secondLine) << j;
        }
    }
    // A file that opens with the big-endian mark is refused as a read error, and the column
    // preview passes on the same message.
    folder.write("cases.csv", "\xFE\xFF\x00\x31");
    const PreviewLines refused = readPreviewLines(s, ColumnMapKind::patient);
    EXPECT_EQ(refused.status, LineReadStatus::readError);
    EXPECT_EQ(refused.message, kBigEndianRefused);
    EXPECT_EQ(previewColumns(s, ColumnMapKind::patient).message, kBigEndianRefused);
}

// A CP932 file read as 「Unicode」 is one line of the whole file and one
// cell: the preview reads the file's first bytes only and shows the cell cut
// short, however big the file (here 1 GiB, sparse, so that it costs the disk
// nothing).
TEST(ColumnPreview, ABigFileOfOneLineIsReadOnlyAsFarAsItIsShown) {
    fixtures::TempFolder folder;
    SurveySettings s = previewSettings(folder, kCases);
    const std::filesystem::path cases = s.patientFilePath;
    // This extends the file to 2^30 = 1073741824 bytes after the two cases; the added bytes are
    // zeros.
    std::filesystem::resize_file(cases, std::uintmax_t{1} << 30);
    for (const DataEncoding encoding : {kCp932, fixtures::kUtf16}) {
        SCOPED_TRACE(static_cast<int>(encoding));
        s.dataEncoding = encoding;
        const auto start = std::chrono::steady_clock::now();
        const ColumnPreview preview = previewColumns(s, ColumnMapKind::patient);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::seconds(1));
        ASSERT_EQ(preview.status, LineReadStatus::ok);
        for (const PreviewEntry& entry : preview.entries) {
            // A cut cell is at most kShownValueUnits units plus one for the trailing ellipsis.
            EXPECT_LE(entry.firstLine.size(), text::kShownValueUnits + 1);
            EXPECT_LE(entry.secondLine.size(), text::kShownValueUnits + 1);
        }
        if (encoding == kCp932) {
            EXPECT_EQ(preview.lineCount, 2u);  // the first two of the cases' own lines
            EXPECT_EQ(preview.entries[1].secondLine, u"2025/4/1");
        } else {
            EXPECT_EQ(preview.lineCount, 1u);
            // Read as UTF-16, the CP932 bytes hold no line end the reader finds, so the first cell
            // runs on and is cut.
            EXPECT_EQ(preview.entries[0].firstLine.back(), u'…');
        }
    }
}

// The ids 0 … count-1 without those in `taken`, ascending.
std::vector<std::int32_t> allBut(std::int32_t count, std::vector<std::int32_t> taken) {
    // For example, allBut(28, {0, 1, 3, 27}) gives 2, 4, 5, … 26, which is 24 ids.
    std::vector<std::int32_t> ids;
    for (std::int32_t id = 0; id < count; ++id)
        if (std::find(taken.begin(), taken.end(), id) == taken.end()) ids.push_back(id);
    return ids;
}

std::vector<std::int32_t> concat(std::vector<std::int32_t> a, const std::vector<std::int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Case map: number, date, incident block, sex; the incident map has three
// entries, so the block takes columns 3 and 4 of the line.
TEST(ColumnPreview, ProposedIncidentOrderInsideTheCaseLine) {
    struct Case {
        const char* name;
        std::vector<std::u16string> header;
        std::optional<std::vector<std::int32_t>> order;
    };
    // Header fields 2 and 3 are the block's columns. The proposal keeps item 0 first and then
    // follows those fields, giving {0, 2, 1}. A block field naming no item, or a line that ends
    // inside the block, yields no proposal.
    const std::vector<Case> cases = {
        {"the block's columns in another order",
         {u"番号", u"日付", u"偶発症種類２", u"偶発症種類１", u"性別"},
         std::vector<std::int32_t>{0, 2, 1}},
        {"a block column naming no item", {u"番号", u"日付", u"偶発症種類２", u"x", u"偶発症種類１"}, std::nullopt},
        {"a line shorter than the block", {u"番号", u"日付", u"偶発症種類２"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurveySettings s;
        s.resetToDefaults();
        s.patientColumns.columnItems = {0, 1, 27, 3};
        s.incidentColumns.columnItems = {0, 1, 2};
        s.incidentColumns.itemNames.resize(3);  // items 0 to 2 only, so that two columns can name them all
        // Only the incident map is proposed; the case map is fixed with the block at position 2.
        EXPECT_EQ(proposeColumnOrder(s, ColumnMapKind::incident, c.header), c.order);
    }
}

TEST(ColumnPreview, ProposedOrderFromAHeader) {
    struct Case {
        const char* name;
        std::int32_t useIncidentFile;
        ColumnMapKind kind;
        std::vector<std::u16string> header;
        std::optional<std::vector<std::int32_t>> order;
    };
    // Named fields give their items, and unknown or repeated names give -1. Every item named by no
    // field follows in ascending order, so each item appears once. When there is a separate
    // incident file, item 27 is among the tail items.
    const std::vector<Case> cases = {
        {"case map: names, a blank, and the incident block taking its two columns",
         0,
         ColumnMapKind::patient,
         {u"患者番号", u"メモ", u"手術日", u"偶発症種類１", u"転帰", u"性別"},
         concat({0, -1, 1, 27, 3}, allBut(28, {0, 1, 3, 27}))},
        {"the second field of a repeated name is blank",
         0,
         ColumnMapKind::patient,
         {u"性別", u"性別"},
         concat({3, -1}, allBut(28, {3}))},
        {"with a separate incident file incident names are blanks in the case map",
         1,
         ColumnMapKind::patient,
         {u"偶発症種類１", u"性別"},
         concat({-1, 3}, allBut(28, {3}))},
        {"incident file",
         1,
         ColumnMapKind::incident,
         {u"対応患者番号(単一ファイル時は無視）", u"転帰", u"x", u"偶発症種類１"},
         concat({0, 5, -1, 1}, allBut(21, {0, 1, 5}))},
        {"no field names an item", 0, ColumnMapKind::patient, {u"No", u"Date"}, std::nullopt},
        {"an empty line", 0, ColumnMapKind::patient, {u""}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurveySettings s;
        s.resetToDefaults();
        // Incident items {0, 1, 5} make the block span two case columns, such as 偶発症種類１ and 転帰 in
        // the first case.
        s.incidentColumns.columnItems = {0, 1, 5};
        s.useIncidentFile = c.useIncidentFile;
        EXPECT_EQ(proposeColumnOrder(s, c.kind, c.header), c.order);
    }
}

}  // namespace
}  // namespace pelka
