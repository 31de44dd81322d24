// SPDX-License-Identifier: MIT
#include "settings/settings_file.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "fileio/file_io.h"
#include "fileio/local_data_folder.h"
#include "settings/line_fields.h"
#include "settings/report_texts.h"
#include "text/cp932.h"

namespace pelka {
namespace {

constexpr std::u16string_view kHeaderText = u"pelka_book設定ファイル";
constexpr std::int32_t kFormatNumber = 1;

// The 64-bit length form is accepted up to here; a longer text was never
// written by any release, so such a length can only come from a damaged file.
constexpr std::uint64_t kLargestTextLength = 0x7FFFFFFF;

constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);

// A real settings file holds about 15 KB and its longest list a few hundred
// entries. Far larger figures only come from a damaged or crafted file, which
// is refused before it can take the memory it claims: with these caps a
// file's lists hold at most some 80 MB.
constexpr std::uint64_t kMostFileBytes = std::uint64_t{16} << 20;
constexpr std::uint32_t kMostListEntries = 0x10000;

std::string noDataFolderText() {
    return "設定を置くフォルダーが決まりません（環境変数 " + std::string(fileio::localDataFolderVariable()) +
           " がありません）";
}

// A field's place in the file and its name as the user knows it: the
// caption of its control, with `suffix` telling which list of an item it is.
struct Field {
    int number;
    std::string_view name;
    std::string_view suffix = {};
    std::optional<ReportTextUse> reportUse = std::nullopt;  // how the report writes each entry, if at all
};

struct FileTable {
    CodeTableId id;
    std::string_view name;
};

// The file keeps the code tables in an order of its own, not CodeTableId's.
constexpr std::array<FileTable, kCodeTableCount> kFileTableOrder = {{
    {CodeTableId::anaesthesiaMethod, "麻酔法"},
    {CodeTableId::asaPs, "ASAPS"},
    {CodeTableId::ageClass, "年齢区分"},
    {CodeTableId::bloodUnit, "血液製剤の単位"},
    {CodeTableId::complication, "術前合併症"},
    {CodeTableId::incidentCategory, "偶発症分類"},
    {CodeTableId::cause, "原因"},
    {CodeTableId::outcomeClass, "転帰"},
    {CodeTableId::onsetTime, "偶発症、発症時期"},
    {CodeTableId::preventability, "防止の可能性"},
    {CodeTableId::contributionLevel, "偶発症、小項目の選択肢"},
    {CodeTableId::surgicalSite, "手術部位"},
    {CodeTableId::position, "体位"},
    {CodeTableId::sex, "性別"},
}};

// The one statement of the record layout, walked by both the writer and the
// reader so that the two can never disagree about the order.
template <class Settings, class Visitor>
void visitRecord(Settings& s, Visitor& v) {
    v.header(Field{1, "ファイルの見出し"});
    v.formatNumber(Field{2, "形式番号"});
    v.int32(Field{3, "病院の種類"}, s.hospital.hospitalType);
    v.int32(Field{4, "病院の所在地"}, s.hospital.location);
    constexpr auto hospitalText = ReportTextUse::hospitalText;
    v.text(Field{5, "病床数", {}, hospitalText}, s.hospital.beds);
    v.text(Field{6, "年間手術数", {}, hospitalText}, s.hospital.annualOperations);
    v.text(Field{7, "供給停止症例数", {}, hospitalText}, s.hospital.stoppedCases);
    v.text(Field{8, "常勤専門医", {}, hospitalText}, s.hospital.fullTimeSpecialists);
    v.text(Field{9, "常勤麻酔科医", {}, hospitalText}, s.hospital.fullTimeAnaesthetists);
    v.text(Field{10, "非常勤麻酔科医", {}, hospitalText}, s.hospital.partTimeAnaesthetists);
    v.text(Field{11, "ローテーター", {}, hospitalText}, s.hospital.rotators);
    v.int32(Field{12, "偶発症ファイル", "の使用"}, s.useIncidentFile);
    v.text(Field{13, "患者リストファイル", "の場所"}, s.patientFilePath);
    v.text(Field{14, "偶発症ファイル", "の場所"}, s.incidentFilePath);
    v.text(Field{15, "予備の項目"}, s.reservedText);
    v.text(Field{16, "CSVファイルの区切り文字"}, s.delimiter);
    v.int32(Field{17, "一行目はデータから除外"}, s.firstRowIsHeader);
    v.int32(Field{18, "データファイルの文字コード"}, s.dataEncoding);
    v.text(Field{19, "報告ファイル形式バージョン"}, s.formatVersion);
    v.textList(Field{20, "患者データ順", "の項目名", ReportTextUse::itemName}, s.patientColumns.itemNames);
    v.intList(Field{21, "患者データ順"}, s.patientColumns.columnItems);
    v.textList(Field{22, "偶発症データ順", "の項目名", ReportTextUse::itemName}, s.incidentColumns.itemNames);
    v.intList(Field{23, "偶発症データ順"}, s.incidentColumns.columnItems);
    // Each list is bounded by itself; the lines the two maps make together
    // are bounded here, once both are read.
    v.lineFields(Field{21, "患者データ順"}, Field{23, "偶発症データ順"}, s.patientColumns, s.incidentColumns);
    int number = 24;
    for (const FileTable& t : kFileTableOrder) {
        const ReportTextUse use = t.id == CodeTableId::asaPs ? ReportTextUse::wholeLabel : ReportTextUse::label;
        v.textList(Field{number++, t.name, "の選択肢", use}, s.table(t.id).labels);
        if (t.id == CodeTableId::complication) {
            v.textList(Field{number++, t.name, "のコード", ReportTextUse::complicationCode}, s.complicationCodes);
        }
    }
    for (const FileTable& t : kFileTableOrder) {
        v.textList(Field{number++, t.name, "の対応文字列"}, s.table(t.id).mappings);
    }
}

// The groups of the settings as the user knows them, by their first field in
// the record layout above; each runs up to the next one's first field.
struct SettingsGroup {
    int firstField;
    std::string_view name;
};
constexpr std::array<SettingsGroup, 5> kSettingsGroups = {{
    {3, "病院情報設定"},
    {12, "データファイルの指定"},
    {16, "データファイルの文字コード・区切り文字など"},
    {20, "患者データ順・偶発症データ順"},
    {24, "コード表の選択肢と対応文字列"},
}};
constexpr int kFieldCount = 52;

class RecordWriter {
public:
    explicit RecordWriter(std::string& out) : out_(out) {}

    void header(const Field&) { putText(kHeaderText); }
    void formatNumber(const Field&) { putLe(static_cast<std::uint32_t>(kFormatNumber)); }
    void int32(const Field&, std::int32_t value) { putLe(static_cast<std::uint32_t>(value)); }
    void int32(const Field& f, DataEncoding value) { int32(f, static_cast<std::int32_t>(value)); }
    void text(const Field&, std::u16string_view value) { putText(value); }

    void lineFields(const Field&, const Field&, const ColumnMap&, const ColumnMap&) {}

    void textList(const Field&, const std::vector<std::u16string>& list) {
        putCount(list.size());
        for (const std::u16string& item : list) putText(item);
    }

    void intList(const Field&, const std::vector<std::int32_t>& list) {
        putCount(list.size());
        for (std::int32_t item : list) putLe(static_cast<std::uint32_t>(item));
    }

private:
    template <class T>
    void putLe(T value) {
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            out_.push_back(static_cast<char>(static_cast<std::uint8_t>(value >> (8 * i))));
        }
    }

    // Always the wide form with its marker; the narrow form is only read.
    void putText(std::u16string_view value) {
        const std::size_t length = value.size();
        putLe(std::uint8_t{0xFF});
        putLe(std::uint16_t{0xFFFE});
        if (length <= 0xFE) {
            putLe(static_cast<std::uint8_t>(length));
        } else if (length <= 0xFFFD) {
            putLe(std::uint8_t{0xFF});
            putLe(static_cast<std::uint16_t>(length));
        } else {
            putLe(std::uint8_t{0xFF});
            putLe(std::uint16_t{0xFFFF});
            putLe(static_cast<std::uint32_t>(length));
        }
        const std::size_t start = out_.size();
        out_.resize(start + 2 * length);
        for (std::size_t i = 0; i < length; ++i) {
            out_[start + 2 * i] = static_cast<char>(value[i] & 0xFF);
            out_[start + 2 * i + 1] = static_cast<char>(value[i] >> 8);
        }
    }

    void putCount(std::size_t count) {
        if (count < 0xFFFF) {
            putLe(static_cast<std::uint16_t>(count));
        } else {
            putLe(std::uint16_t{0xFFFF});
            putLe(static_cast<std::uint32_t>(count));
        }
    }

    std::string& out_;
};

// Reads field by field into a record, each field replaced only when it was
// read whole; after the first fault every further call does nothing, so the
// walk simply runs out and the fault is reported. Fields from `stopAt` on
// are not read at all.
class RecordReader {
public:
    explicit RecordReader(std::string_view bytes, int stopAt = kFieldCount + 1) : bytes_(bytes), stopAt_(stopAt) {}

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    int faultyField() const { return faultyField_; }

    void header(const Field& f) {
        std::u16string ignored;
        text(f, ignored);
    }

    void formatNumber(const Field& f) {
        std::int32_t ignored = 0;
        int32(f, ignored);
    }

    void int32(const Field& f, std::int32_t& value) {
        if (!begin(f)) return;
        const std::size_t start = pos_;
        std::uint32_t raw = 0;
        if (!readLe(raw)) return fail(f, kNoEntry, start, "ファイルが数値の途中で終わっています");
        value = static_cast<std::int32_t>(raw);
    }

    // Any stored value is kept, not only the two the window offers.
    void int32(const Field& f, DataEncoding& value) {
        std::int32_t stored = static_cast<std::int32_t>(value);
        int32(f, stored);
        value = static_cast<DataEncoding>(stored);
    }

    void text(const Field& f, std::u16string& value) {
        if (!begin(f)) return;
        readText(f, kNoEntry, value);
    }

    void textList(const Field& f, std::vector<std::u16string>& list) {
        if (!begin(f)) return;
        const std::size_t start = pos_;
        std::uint32_t count = 0;
        if (!readCount(count)) return fail(f, kNoEntry, start, "ファイルが件数の途中で終わっています");
        // Every text takes at least its one length byte.
        if (count > remaining()) return failListTooLong(f, start, count);
        if (count > kMostListEntries) return failListTooLarge(f, start, count);
        // Built aside, so that a list that breaks off leaves the old one whole.
        std::vector<std::u16string> read;
        read.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (!readText(f, i, read.emplace_back())) return;
        }
        list = std::move(read);
    }

    void intList(const Field& f, std::vector<std::int32_t>& list) {
        if (!begin(f)) return;
        const std::size_t start = pos_;
        std::uint32_t count = 0;
        if (!readCount(count)) return fail(f, kNoEntry, start, "ファイルが件数の途中で終わっています");
        if (count > remaining() / 4) return failListTooLong(f, start, count);
        if (count > kMostListEntries) return failListTooLarge(f, start, count);
        list.resize(count);
        for (std::int32_t& item : list) {
            std::uint32_t raw = 0;
            readLe(raw);
            item = static_cast<std::int32_t>(raw);
        }
    }

    // The maps as read so far (those not read are what the record held),
    // judged together; a fault is the case map's when the case line is too
    // long, else the incident map's.
    void lineFields(const Field& caseMap, const Field& incidentMap, const ColumnMap& patientColumns,
                    const ColumnMap& incidentColumns) {
        if (failed()) return;
        if (const std::string fault = caseLineFieldsFault(patientColumns, incidentColumns); !fault.empty())
            return fail(caseMap, kNoEntry, fieldStart_[caseMap.number], fault);
        if (const std::string fault = incidentLineFieldsFault(incidentColumns); !fault.empty())
            return fail(incidentMap, kNoEntry, fieldStart_[incidentMap.number], fault);
    }

private:
    struct TextForm {
        bool wide = false;
        std::uint64_t length = 0;
    };

    std::size_t remaining() const { return bytes_.size() - pos_; }

    // Whether field `f` is to be read; notes where it starts.
    bool begin(const Field& f) {
        if (failed() || f.number >= stopAt_) return false;
        fieldStart_[static_cast<std::size_t>(f.number)] = pos_;
        return true;
    }

    template <class T>
    bool readLe(T& value) {
        if (remaining() < sizeof(T)) return false;
        T v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            v |= static_cast<T>(static_cast<std::uint8_t>(bytes_[pos_ + i])) << (8 * i);
        }
        pos_ += sizeof(T);
        value = v;
        return true;
    }

    bool readCount(std::uint32_t& count) {
        std::uint16_t shortCount = 0;
        if (!readLe(shortCount)) return false;
        if (shortCount != 0xFFFF) {
            count = shortCount;
            return true;
        }
        return readLe(count);
    }

    // The length prefix in any of the forms ever written: a narrow length
    // byte, or the wide marker, each followed by the 8/16/32/64-bit forms.
    // Returns the fault, or an empty text when the prefix was read.
    std::string_view readTextForm(TextForm& form) {
        constexpr std::string_view ended = "ファイルが文字列の長さの途中で終わっています";
        std::uint8_t b = 0;
        if (!readLe(b)) return ended;
        if (b < 0xFF) {
            form.length = b;
            return {};
        }
        std::uint16_t w = 0;
        if (!readLe(w)) return ended;
        if (w == 0xFFFE) {
            form.wide = true;
            if (!readLe(b)) return ended;
            if (b < 0xFF) {
                form.length = b;
                return {};
            }
            if (!readLe(w)) return ended;
        }
        if (w < 0xFFFF) {
            form.length = w;
            return {};
        }
        std::uint32_t d = 0;
        if (!readLe(d)) return ended;
        if (d < 0xFFFFFFFF) {
            form.length = d;
            return {};
        }
        std::uint64_t q = 0;
        if (!readLe(q)) return ended;
        if (q > kLargestTextLength) return "文字列の長さが 2147483647 を超えています";
        form.length = q;
        return {};
    }

    bool readText(const Field& f, std::size_t entry, std::u16string& value) {
        const std::size_t start = pos_;
        TextForm form;
        if (const std::string_view fault = readTextForm(form); !fault.empty()) {
            fail(f, entry, start, fault);
            return false;
        }
        const std::uint64_t size = form.wide ? form.length * 2 : form.length;
        if (size > remaining()) {
            fail(f, entry, start,
                 "文字列に " + std::to_string(size) + " バイト必要ですが、残りは " + std::to_string(remaining()) +
                     " バイトです");
            return false;
        }
        const std::string_view body = bytes_.substr(pos_, static_cast<std::size_t>(size));
        pos_ += body.size();
        if (form.wide) {
            decodeWide(body, value);
        } else {
            decodeNarrow(body, value);
        }
        if (f.reportUse) {
            if (const std::string_view fault = reportTextFault(value, *f.reportUse); !fault.empty()) {
                fail(f, entry, start, fault);
                return false;
            }
        }
        return true;
    }

    static void decodeWide(std::string_view body, std::u16string& value) {
        value.resize(body.size() / 2);
        for (std::size_t i = 0; i < value.size(); ++i) {
            value[i] = static_cast<char16_t>(static_cast<std::uint8_t>(body[2 * i]) |
                                             static_cast<std::uint8_t>(body[2 * i + 1]) << 8);
        }
    }

    // Older releases wrote Shift-JIS texts; one converter serves the file.
    void decodeNarrow(std::string_view body, std::u16string& value) {
        value.clear();
        if (body.empty()) return;
        if (!decoder_) decoder_.emplace();
        decoder_->decode(body, value);
        decoder_->finish(value);
    }

    void failListTooLarge(const Field& f, std::size_t start, std::uint32_t count) {
        fail(f, kNoEntry, start,
             "件数 " + std::to_string(count) + " は設定ファイルの一覧として多すぎます（上限 " +
                 std::to_string(kMostListEntries) + " 件）");
    }

    void failListTooLong(const Field& f, std::size_t start, std::uint32_t count) {
        fail(f, kNoEntry, start,
             "件数 " + std::to_string(count) + " に対して、残りは " + std::to_string(remaining()) + " バイトです");
    }

    // 「病床数」（5 番目の項目、先頭から 97 バイトの位置）: … — a list
    // entry also says which entry, counted from 1 as the editor shows it.
    void fail(const Field& f, std::size_t entry, std::size_t offset, std::string_view what) {
        faultyField_ = f.number;
        error_ = "「";
        error_ += f.name;
        error_ += f.suffix;
        error_ += "」";
        if (entry != kNoEntry) error_ += "の " + std::to_string(entry + 1) + " 件目";
        error_ +=
            "（" + std::to_string(f.number) + " 番目の項目、先頭から " + std::to_string(offset) + " バイトの位置）: ";
        error_ += what;
    }

    std::string_view bytes_;
    int stopAt_;
    std::size_t pos_ = 0;
    std::array<std::size_t, kFieldCount + 1> fieldStart_{};
    std::string error_;
    int faultyField_ = 0;
    std::optional<text::Cp932Decoder> decoder_;
};

SettingsFileResult makeResult(SettingsFileStatus status, const std::filesystem::path& path, std::string message) {
    SettingsFileResult result;
    result.status = status;
    result.message = std::move(message);
    result.path = path;
    return result;
}

}  // namespace

std::string describeSalvage(int faultyField) {
    std::string kept;
    std::string defaults;
    const auto add = [](std::string& list, std::string_view name, std::string_view note) {
        if (!list.empty()) list += "、";
        list += name;
        list += note;
    };
    for (std::size_t k = 0; k < kSettingsGroups.size(); ++k) {
        const SettingsGroup& group = kSettingsGroups[k];
        const int end = k + 1 < kSettingsGroups.size() ? kSettingsGroups[k + 1].firstField : kFieldCount + 1;
        if (faultyField >= end) {
            add(kept, group.name, {});
        } else if (faultyField > group.firstField) {
            add(kept, group.name, "（途中まで）");
            add(defaults, group.name, "（残り）");
        } else {
            add(defaults, group.name, {});
        }
    }
    if (kept.empty()) return "ファイルから読み込めた設定はなく、すべて標準の設定です。";
    std::string text = "ファイルから読み込んだもの: " + kept;
    if (!defaults.empty()) text += "\n標準の設定にしたもの: " + defaults;
    return text;
}

std::filesystem::path standardSettingsPath() {
    std::filesystem::path folder = fileio::localApplicationDataFolder();
    if (folder.empty()) return {};
    return folder / "pelka_book" / "pelka_book.dat";
}

std::string serializeSettings(const SurveySettings& settings) {
    std::string bytes;
    RecordWriter writer(bytes);
    visitRecord(settings, writer);
    return bytes;
}

fileio::Outcome<SettingsFileStatus> parseSettings(std::string_view bytes, SurveySettings& out) {
    SurveySettings fresh;
    RecordReader reader(bytes);
    visitRecord(fresh, reader);
    if (reader.failed()) return {SettingsFileStatus::readError, reader.error()};
    out = std::move(fresh);
    return {};
}

// The fields before the fault over the defaults. A fault found only once a
// later field is read (the two column maps, judged together) must not keep
// the earlier field as read, so the fields are read again up to the fault;
// and as the maps are judged again, the case map read with the built-in
// incident map, the salvage may fall back to an earlier field.
SettingsSalvage salvageSettings(std::string_view bytes) {
    SettingsSalvage salvage;
    SurveySettings scratch;
    RecordReader finder(bytes);
    visitRecord(scratch, finder);
    int stopAt = finder.failed() ? finder.faultyField() : kFieldCount + 1;
    for (;;) {
        salvage.settings = SurveySettings{};
        salvage.settings.resetToDefaults();
        RecordReader reader(bytes, stopAt);
        visitRecord(salvage.settings, reader);
        if (!reader.failed()) break;
        stopAt = reader.faultyField();
    }
    salvage.faultyField = finder.failed() ? stopAt : 0;
    return salvage;
}

// Only a name that leads to nothing gives the defaults: a file that is there
// but held by another program, or not readable by this user, holds settings
// that a later save would otherwise replace with the defaults. A read that
// failed or met a change midway is such a file too; one larger than any
// settings file is damaged.
SettingsFileResult loadSettings(SurveySettings& settings, const std::filesystem::path& path) {
    using Status = SettingsFileStatus;
    fileio::ReadResult file = fileio::readWholeFile(path, kMostFileBytes);
    const SettingsFileSeen seen = SettingsFileSeen::of(file);
    const auto result = [&](Status status, std::string message) {
        SettingsFileResult r = makeResult(status, path, std::move(message));
        r.seen = seen;
        return r;
    };
    switch (file.status) {
        case fileio::ReadStatus::missing:
            settings.resetToDefaults();
            return result(Status::missing, std::move(file.message));
        case fileio::ReadStatus::cannotOpen:
        case fileio::ReadStatus::readError: return result(Status::cannotOpen, std::move(file.message));
        case fileio::ReadStatus::tooLarge: return result(Status::readError, std::move(file.message));
        case fileio::ReadStatus::ok: break;
    }
    if (fileio::Outcome<Status> parsed = parseSettings(file.bytes, settings); !parsed.ok()) {
        SettingsFileResult damaged = result(Status::readError, std::move(parsed.message));
        damaged.salvage = salvageSettings(file.bytes);
        return damaged;
    }
    return result(Status::ok, {});
}

// Without a data folder there can be no standard file: as missing.
SettingsFileResult loadStandardSettings(SurveySettings& settings) {
    const std::filesystem::path path = standardSettingsPath();
    if (path.empty()) {
        settings.resetToDefaults();
        return makeResult(SettingsFileStatus::missing, path, noDataFolderText());
    }
    return loadSettings(settings, path);
}

SettingsFileCheck checkSettingsFile(const std::filesystem::path& path, const SettingsFileSeen& seen) {
    fileio::ReadResult file = fileio::readWholeFile(path, kMostFileBytes);
    std::string reason = std::move(file.message);
    SettingsFileCheck check;
    check.change = settingsFileChange(seen, SettingsFileSeen::of(std::move(file)));
    if (check.change == SettingsFileChange::cannotCheck) check.message = std::move(reason);
    return check;
}

SettingsFileResult saveSettings(const SurveySettings& settings, const std::filesystem::path& path) {
    using Status = SettingsFileStatus;
    if (path.empty()) return makeResult(Status::writeError, path, "ファイル名がありません");
    std::string bytes = serializeSettings(settings);
    fileio::WriteResult written = fileio::writeFileAtomically(path, bytes);
    if (!written.ok()) return makeResult(Status::writeError, path, std::move(written.message));
    SettingsFileResult result = makeResult(Status::ok, path, {});
    result.seen = SettingsFileSeen::holding(std::move(bytes));
    return result;
}

SettingsFileResult saveStandardSettings(const SurveySettings& settings) {
    const std::filesystem::path path = standardSettingsPath();
    if (path.empty()) {
        return makeResult(SettingsFileStatus::writeError, path, noDataFolderText());
    }
    // A folder that cannot be made shows up as the write's own failure.
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    return saveSettings(settings, path);
}

}  // namespace pelka
