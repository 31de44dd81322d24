#pragma once
// The binary settings file: little-endian integers, length-prefixed UTF-16
// texts and counted lists, 52 fields in a fixed order.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "settings/survey_settings.h"

namespace pelka {

struct SettingsFileResult {
    enum class Status {
        ok,
        cannotOpen,  // load: the file could not be opened; the defaults were applied
        readError,   // load: damaged or truncated file; the settings are unchanged
        writeError,  // save: nothing was replaced; the old file is intact
    };
    Status status = Status::ok;
    std::filesystem::path path;
    std::string detail;  // UTF-8, which field or byte offset failed, or the system's reason
    bool ok() const { return status == Status::ok; }
};

// "<local application data>/pelka_book/pelka_book.dat": $XDG_DATA_HOME, else
// ~/.local/share (%LOCALAPPDATA% on Windows). Empty when none can be found.
std::filesystem::path standardSettingsPath();

// Reads a settings file. A file that cannot be opened resets the settings to
// the defaults (status cannotOpen); a damaged file leaves `settings` exactly
// as it was (status readError). Only a complete read replaces them.
SettingsFileResult loadSettings(SurveySettings& settings, const std::filesystem::path& path);
SettingsFileResult loadStandardSettings(SurveySettings& settings);

// Writes the whole record, replacing the file only when the write is complete.
SettingsFileResult saveSettings(const SurveySettings& settings, const std::filesystem::path& path);
// Same to the standard path, creating its "pelka_book" folder when missing.
SettingsFileResult saveStandardSettings(const SurveySettings& settings);

// The byte form, for tests, fuzzing and the savers above.
std::string serializeSettings(const SurveySettings& settings);
// Parses a whole file; on failure `out` is untouched and `error` says where.
bool parseSettings(std::string_view bytes, SurveySettings& out, std::string& error);

}  // namespace pelka
