// SPDX-License-Identifier: MIT
#pragma once
// The binary settings file: little-endian integers, length-prefixed UTF-16
// texts and counted lists, 52 fields in a fixed order.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "fileio/outcome.h"
#include "settings/settings_file_change.h"
#include "settings/survey_settings.h"

namespace pelka {

// What a damaged file held before its fault: every field read whole, and
// from the faulty field on the built-in defaults (describeSalvage words it).
struct SettingsSalvage {
    SurveySettings settings;
    int faultyField = 0;  // 1..52, the number of the field in the record layout
};

enum class SettingsFileStatus {
    ok,
    missing,     // load: there is no file of that name; the defaults were applied
    cannotOpen,  // load: a file is there but cannot be read now (held by another
                 // program, no permission, a folder...); the settings are unchanged
    readError,   // load, parse: damaged or truncated file; the settings are unchanged
    writeError,  // save: nothing was replaced; the old file is intact
};

// The message says which item and where in the file failed, or the system's reason.
struct SettingsFileResult : fileio::Outcome<SettingsFileStatus> {
    std::filesystem::path path;
    std::optional<SettingsSalvage> salvage;  // readError of a file that was read but is damaged
    SettingsFileSeen seen;                   // what the file held as this load or save left it
};

// "<local application data>/pelka_book/pelka_book.dat": $XDG_DATA_HOME, else
// ~/.local/share (%LOCALAPPDATA% on Windows). Empty when none can be found.
std::filesystem::path standardSettingsPath();

// Reads a settings file. Only a missing file resets the settings to the
// defaults (status missing); a file that is there but cannot be read (status
// cannotOpen) or is damaged (status readError, with what could be read in
// `salvage`) leaves `settings` exactly as it was. Only a complete read
// replaces them.
SettingsFileResult loadSettings(SurveySettings& settings, const std::filesystem::path& path);
SettingsFileResult loadStandardSettings(SurveySettings& settings);

// Writes the whole record, replacing the file only when the write is complete.
SettingsFileResult saveSettings(const SurveySettings& settings, const std::filesystem::path& path);
// Same to the standard path, creating its "pelka_book" folder when missing.
SettingsFileResult saveStandardSettings(const SurveySettings& settings);

// What a save to `path` would replace now, against what a load or save saw
// there before; the message gives the reason when the file cannot be read.
struct SettingsFileCheck {
    SettingsFileChange change = SettingsFileChange::unchanged;
    std::string message;
};
SettingsFileCheck checkSettingsFile(const std::filesystem::path& path, const SettingsFileSeen& seen);

// The byte form, for tests, fuzzing and the savers above.
std::string serializeSettings(const SurveySettings& settings);
// Parses a whole file. On a failure (readError) `out` is untouched and the
// message says where.
fileio::Outcome<SettingsFileStatus> parseSettings(std::string_view bytes, SurveySettings& out);
// The fields of a damaged file up to its fault over the built-in defaults;
// faultyField is 0 when the file is not damaged at all.
SettingsSalvage salvageSettings(std::string_view bytes);

// For the message about a damaged file: which parts of the settings came
// from it and which are the built-in defaults, in Japanese (UTF-8).
std::string describeSalvage(int faultyField);

}  // namespace pelka
