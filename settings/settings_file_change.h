// SPDX-License-Identifier: MIT
#pragma once
// Whether a settings file is still what this program last read from it or
// wrote into it, so that a save never silently replaces what another window,
// or any other program, has put there meanwhile.

#include <string>

#include "fileio/file_io.h"

namespace pelka {

// What a settings file was when this program last read or wrote it.
struct SettingsFileSeen {
    enum class State {
        absent,      // there was no file of that name
        unreadable,  // something was there, but it could not be read
        read,        // the file held `bytes`
    };
    State state = State::absent;
    std::string bytes;  // the whole file, when read

    bool operator==(const SettingsFileSeen&) const = default;

    static SettingsFileSeen of(fileio::ReadResult read);
    static SettingsFileSeen holding(std::string bytes);
};

// What a save would replace, compared with what was seen before.
enum class SettingsFileChange {
    unchanged,    // what this program saw, or nothing (the file is gone)
    changed,      // another program has written or made the file since
    neverRead,    // the file there could not be read when it was last seen
    cannotCheck,  // the file cannot be read now, so whether it changed is not known
};

// By content: a file written again with the very same bytes is unchanged.
SettingsFileChange settingsFileChange(const SettingsFileSeen& before, const SettingsFileSeen& now);

}  // namespace pelka
