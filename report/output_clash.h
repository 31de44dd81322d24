// SPDX-License-Identifier: MIT
#pragma once
// A report must never replace one of the files its run reads. Saving onto
// the case file would destroy the data it came from; the command line
// also keeps the settings files it reads out of reach.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/survey_settings.h"

namespace pelka {

struct RunInput {
    std::u16string_view what;  // as the message names it, e.g. "患者データファイル"
    std::filesystem::path path;
};

// The data files a run of `settings` reads: the case file, and the incident
// file when the settings use one.
std::vector<RunInput> dataFilesOf(const SurveySettings& settings);

// The message naming both files when `out` is an existing file that is one
// of `inputs` (the same file, by any name or link); nothing otherwise.
std::optional<std::u16string> outputClash(const std::filesystem::path& out, std::span<const RunInput> inputs);

inline constexpr std::u16string_view kSettingsFileName = u"設定ファイル";

}  // namespace pelka
