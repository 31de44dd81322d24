#include "settings/settings_file.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "fileio/file_io.h"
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

// A field's place in the file and its name in error messages.
struct Field {
    int number;
    std::string_view owner;  // empty for a field of the record itself
    std::string_view member;
    std::optional<ReportTextUse> reportUse = std::nullopt;  // how the report writes each entry, if at all
};

struct FileTable {
    CodeTableId id;
    std::string_view name;
};

// The file keeps the code tables in an order of its own, not CodeTableId's.
constexpr std::array<FileTable, kCodeTableCount> kFileTableOrder = {{
    {CodeTableId::anaesthesiaMethod, "anaesthesiaMethod"},
    {CodeTableId::asaPs, "asaPs"},
    {CodeTableId::ageClass, "ageClass"},
    {CodeTableId::bloodUnit, "bloodUnit"},
    {CodeTableId::complication, "complication"},
    {CodeTableId::incidentCategory, "incidentCategory"},
    {CodeTableId::cause, "cause"},
    {CodeTableId::outcomeClass, "outcomeClass"},
    {CodeTableId::onsetTime, "onsetTime"},
    {CodeTableId::preventability, "preventability"},
    {CodeTableId::contributionLevel, "contributionLevel"},
    {CodeTableId::surgicalSite, "surgicalSite"},
    {CodeTableId::position, "position"},
    {CodeTableId::sex, "sex"},
}};

// The one statement of the record layout, walked by both the writer and the
// reader so that the two can never disagree about the order.
template <class Settings, class Visitor>
void visitRecord(Settings& s, Visitor& v) {
    v.header(Field{1, {}, "header"});
    v.formatNumber(Field{2, {}, "formatNumber"});
    v.int32(Field{3, "hospital", "hospitalType"}, s.hospital.hospitalType);
    v.int32(Field{4, "hospital", "location"}, s.hospital.location);
    v.text(Field{5, "hospital", "beds", ReportTextUse::hospitalText}, s.hospital.beds);
    v.text(Field{6, "hospital", "annualOperations", ReportTextUse::hospitalText}, s.hospital.annualOperations);
    v.text(Field{7, "hospital", "stoppedCases", ReportTextUse::hospitalText}, s.hospital.stoppedCases);
    v.text(Field{8, "hospital", "fullTimeSpecialists", ReportTextUse::hospitalText}, s.hospital.fullTimeSpecialists);
    v.text(Field{9, "hospital", "fullTimeAnaesthetists", ReportTextUse::hospitalText}, s.hospital.fullTimeAnaesthetists);
    v.text(Field{10, "hospital", "partTimeAnaesthetists", ReportTextUse::hospitalText}, s.hospital.partTimeAnaesthetists);
    v.text(Field{11, "hospital", "rotators", ReportTextUse::hospitalText}, s.hospital.rotators);
    v.int32(Field{12, {}, "useIncidentFile"}, s.useIncidentFile);
    v.text(Field{13, {}, "patientFilePath"}, s.patientFilePath);
    v.text(Field{14, {}, "incidentFilePath"}, s.incidentFilePath);
    v.text(Field{15, {}, "reservedText"}, s.reservedText);
    v.text(Field{16, {}, "delimiter"}, s.delimiter);
    v.int32(Field{17, {}, "firstRowIsHeader"}, s.firstRowIsHeader);
    v.int32(Field{18, {}, "dataEncoding"}, s.dataEncoding);
    v.text(Field{19, {}, "formatVersion"}, s.formatVersion);
    v.textList(Field{20, "patientColumns", "itemNames", ReportTextUse::itemName}, s.patientColumns.itemNames);
    v.intList(Field{21, "patientColumns", "columnItems"}, s.patientColumns.columnItems);
    v.textList(Field{22, "incidentColumns", "itemNames", ReportTextUse::itemName}, s.incidentColumns.itemNames);
    v.intList(Field{23, "incidentColumns", "columnItems"}, s.incidentColumns.columnItems);
    int number = 24;
    for (const FileTable& t : kFileTableOrder) {
        const ReportTextUse use = t.id == CodeTableId::asaPs ? ReportTextUse::wholeLabel : ReportTextUse::label;
        v.textList(Field{number++, t.name, "labels", use}, s.table(t.id).labels);
        if (t.id == CodeTableId::complication) {
            v.textList(Field{number++, {}, "complicationCodes", ReportTextUse::complicationCode}, s.complicationCodes);
        }
    }
    for (const FileTable& t : kFileTableOrder) {
        v.textList(Field{number++, t.name, "mappings"}, s.table(t.id).mappings);
    }
}

class RecordWriter {
public:
    explicit RecordWriter(std::string& out) : out_(out) {}

    void header(const Field&) { putText(kHeaderText); }
    void formatNumber(const Field&) { putLe(static_cast<std::uint32_t>(kFormatNumber)); }
    void int32(const Field&, std::int32_t value) { putLe(static_cast<std::uint32_t>(value)); }
    void text(const Field&, std::u16string_view value) { putText(value); }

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

// Reads into a record of its own; after the first fault every further call
// does nothing, so the walk simply runs out and the fault is reported.
class RecordReader {
public:
    explicit RecordReader(std::string_view bytes) : bytes_(bytes) {}

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    void header(const Field& f) {
        std::u16string ignored;
        text(f, ignored);
    }

    void formatNumber(const Field& f) {
        std::int32_t ignored = 0;
        int32(f, ignored);
    }

    void int32(const Field& f, std::int32_t& value) {
        if (failed()) return;
        const std::size_t start = pos_;
        std::uint32_t raw = 0;
        if (!readLe(raw)) return fail(f, kNoEntry, start, "the file ends inside the number");
        value = static_cast<std::int32_t>(raw);
    }

    void text(const Field& f, std::u16string& value) {
        if (failed()) return;
        readText(f, kNoEntry, value);
    }

    void textList(const Field& f, std::vector<std::u16string>& list) {
        if (failed()) return;
        const std::size_t start = pos_;
        std::uint32_t count = 0;
        if (!readCount(count)) return fail(f, kNoEntry, start, "the file ends inside the list's count");
        // Every text takes at least its one length byte.
        if (count > remaining()) return failListTooLong(f, start, count);
        if (count > kMostListEntries) return failListTooLarge(f, start, count);
        list.clear();
        list.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (!readText(f, i, list.emplace_back())) return;
        }
    }

    void intList(const Field& f, std::vector<std::int32_t>& list) {
        if (failed()) return;
        const std::size_t start = pos_;
        std::uint32_t count = 0;
        if (!readCount(count)) return fail(f, kNoEntry, start, "the file ends inside the list's count");
        if (count > remaining() / 4) return failListTooLong(f, start, count);
        if (count > kMostListEntries) return failListTooLarge(f, start, count);
        list.resize(count);
        for (std::int32_t& item : list) {
            std::uint32_t raw = 0;
            readLe(raw);
            item = static_cast<std::int32_t>(raw);
        }
    }

private:
    struct TextForm {
        bool wide = false;
        std::uint64_t length = 0;
    };

    std::size_t remaining() const { return bytes_.size() - pos_; }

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
        constexpr std::string_view ended = "the file ends inside the text's length";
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
        if (q > kLargestTextLength) return "the text's 64-bit length is larger than 2147483647";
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
                 "the text needs " + std::to_string(size) + " bytes but only " + std::to_string(remaining()) +
                     " remain");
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
             "the list claims " + std::to_string(count) + " entries, more than the " +
                 std::to_string(kMostListEntries) + " any settings file holds");
    }

    void failListTooLong(const Field& f, std::size_t start, std::uint32_t count) {
        fail(f, kNoEntry, start,
             "the list claims " + std::to_string(count) + " entries but only " + std::to_string(remaining()) +
                 " bytes remain");
    }

    void fail(const Field& f, std::size_t entry, std::size_t offset, std::string_view what) {
        error_ = "field " + std::to_string(f.number) + " (";
        if (!f.owner.empty()) {
            error_ += f.owner;
            error_ += '.';
        }
        error_ += f.member;
        error_ += ')';
        if (entry != kNoEntry) error_ += ", entry " + std::to_string(entry);
        error_ += ", at byte " + std::to_string(offset) + ": ";
        error_ += what;
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
    std::string error_;
    std::optional<text::Cp932Decoder> decoder_;
};

SettingsFileResult makeResult(SettingsFileResult::Status status, const std::filesystem::path& path,
                              std::string detail) {
    SettingsFileResult result;
    result.status = status;
    result.path = path;
    result.detail = std::move(detail);
    return result;
}

// The per-user, non-roaming application data folder, or empty when the
// environment names none.
std::filesystem::path localApplicationDataFolder() {
#ifdef _WIN32
    const wchar_t* folder = _wgetenv(L"LOCALAPPDATA");
    if (folder != nullptr && *folder != L'\0') return std::filesystem::path(folder);
    return {};
#else
    // A relative XDG_DATA_HOME is invalid by the base directory rules and is ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') return std::filesystem::path(dataHome);
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return std::filesystem::path(home) / ".local" / "share";
    return {};
#endif
}

}  // namespace

std::filesystem::path standardSettingsPath() {
    std::filesystem::path folder = localApplicationDataFolder();
    if (folder.empty()) return {};
    return folder / "pelka_book" / "pelka_book.dat";
}

std::string serializeSettings(const SurveySettings& settings) {
    std::string bytes;
    RecordWriter writer(bytes);
    visitRecord(settings, writer);
    return bytes;
}

bool parseSettings(std::string_view bytes, SurveySettings& out, std::string& error) {
    SurveySettings fresh;
    RecordReader reader(bytes);
    visitRecord(fresh, reader);
    if (reader.failed()) {
        error = reader.error();
        return false;
    }
    out = std::move(fresh);
    error.clear();
    return true;
}

SettingsFileResult loadSettings(SurveySettings& settings, const std::filesystem::path& path) {
    using Status = SettingsFileResult::Status;
    fileio::ReadResult file = fileio::readWholeFile(path, kMostFileBytes);
    switch (file.status) {
    case fileio::ReadStatus::cannotOpen:
        settings.resetToDefaults();
        return makeResult(Status::cannotOpen, path, std::move(file.error));
    case fileio::ReadStatus::readError:
        return makeResult(Status::readError, path, std::move(file.error));
    case fileio::ReadStatus::ok:
        break;
    }
    std::string error;
    if (!parseSettings(file.bytes, settings, error)) return makeResult(Status::readError, path, std::move(error));
    return makeResult(Status::ok, path, {});
}

SettingsFileResult loadStandardSettings(SurveySettings& settings) {
    const std::filesystem::path path = standardSettingsPath();
    if (path.empty()) {
        settings.resetToDefaults();
        return makeResult(SettingsFileResult::Status::cannotOpen, path,
                          "the local application data folder cannot be determined");
    }
    return loadSettings(settings, path);
}

SettingsFileResult saveSettings(const SurveySettings& settings, const std::filesystem::path& path) {
    using Status = SettingsFileResult::Status;
    if (path.empty()) return makeResult(Status::writeError, path, "no file name was given");
    fileio::WriteResult written = fileio::writeFileAtomically(path, serializeSettings(settings));
    if (!written) return makeResult(Status::writeError, path, std::move(written.error));
    return makeResult(Status::ok, path, {});
}

SettingsFileResult saveStandardSettings(const SurveySettings& settings) {
    const std::filesystem::path path = standardSettingsPath();
    if (path.empty()) {
        return makeResult(SettingsFileResult::Status::writeError, path,
                          "the local application data folder cannot be determined");
    }
    // A folder that cannot be made shows up as the write's own failure.
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    return saveSettings(settings, path);
}

}  // namespace pelka
