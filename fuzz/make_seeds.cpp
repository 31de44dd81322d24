// SPDX-License-Identifier: MIT
// Writes the settings seeds of fuzz_settings_file into a folder: the
// defaults as the writer produces them, and the smallest record there is.
//   fuzz_make_seeds FOLDER

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "settings/settings_file.h"
#include "settings/survey_settings.h"

namespace {

bool write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: fuzz_make_seeds FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    pelka::SurveySettings defaults;
    defaults.resetToDefaults();
    const bool ok = write(folder / "defaults.dat", pelka::serializeSettings(defaults)) &&
                    write(folder / "empty.dat", pelka::serializeSettings(pelka::SurveySettings{}));
    if (!ok) std::fprintf(stderr, "fuzz_make_seeds: cannot write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
