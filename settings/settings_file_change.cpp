// SPDX-License-Identifier: MIT
#include "settings/settings_file_change.h"

#include <utility>

namespace pelka {

// Reads that fail in any of three ways (cannotOpen, tooLarge, readError) fall out of the switch
// into the unreadable state without bytes, while a missing file gives the default absent state.
SettingsFileSeen SettingsFileSeen::of(fileio::ReadResult read) {
    switch (read.status) {
        case fileio::ReadStatus::ok: return holding(std::move(read.bytes));
        case fileio::ReadStatus::missing: return {};
        case fileio::ReadStatus::cannotOpen:
        case fileio::ReadStatus::tooLarge:
        case fileio::ReadStatus::readError: break;
    }
    return {State::unreadable, {}};
}

SettingsFileSeen SettingsFileSeen::holding(std::string bytes) { return {State::read, std::move(bytes)}; }

SettingsFileChange settingsFileChange(const SettingsFileSeen& before, const SettingsFileSeen& now) {
    using State = SettingsFileSeen::State;
    // Nothing there now: a save loses nothing.
    if (now.state == State::absent) return SettingsFileChange::unchanged;
    // Checked before the current state, so a file unreadable both then and now reports neverRead,
    // not cannotCheck.
    if (before.state == State::unreadable) return SettingsFileChange::neverRead;
    if (now.state == State::unreadable) return SettingsFileChange::cannotCheck;
    // The defaulted equality compares state and bytes, so a file absent before but read now counts
    // as changed.
    return now == before ? SettingsFileChange::unchanged : SettingsFileChange::changed;
}

}  // namespace pelka
