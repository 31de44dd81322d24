// SPDX-License-Identifier: MIT
#pragma once
// Why a run found no case of its year, or no incident in its incident file,
// worked out from that file's own first bytes and from the run's account:
// the wrong encoding, another delimiter, a quoted value that never closes,
// or dates that all lie in other years. What the file decided itself (a
// mark, TABs, LF line ends) is no cause: the account tells how the file was
// read.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/file_evidence.h"
#include "report/run_account.h"
#include "settings/data_encoding.h"

namespace pelka {

// How many bytes of a data file are looked at.
inline constexpr std::size_t kLikelyCauseHeadBytes = kFileFormHeadBytes;

// The data files of a run.
enum class DataFileRole { caseFile, incidentFile };

// The causes that the first bytes of one data file show, each as one
// sentence the user can act on, most likely first; empty when none is
// found. `head` is the start of the file, `decided` the form that head
// decided for it.
std::vector<std::u16string> fileCauses(DataFileRole role, std::string_view head, const DecidedForm& decided);

// Each likely cause of a year without cases, most likely first: those of
// the case file's bytes, then those of the account; empty when none is
// found. `head` is the start of the case file, `decided` its form.
std::vector<std::u16string> likelyCauses(std::string_view head, const DecidedForm& decided, const RunAccount& account);
// The same for a file read with these settings.
std::vector<std::u16string> likelyCauses(std::string_view head, DataEncoding dataEncoding,
                                         std::u16string_view delimiter, const RunAccount& account);

// Each likely cause of an incident file read the wrong way, most likely
// first: those of its bytes, or else, when the reading looks unread
// (IncidentFileReading::looksUnread), those of the reading. `head` is the
// start of the incident file.
std::vector<std::u16string> incidentFileCauses(std::string_view head, DataEncoding dataEncoding,
                                               std::u16string_view delimiter, const IncidentFileReading& reading);

// The question of a run without any case of its year, naming the causes.
std::u16string emptyYearText(const RunAccount& account, const std::vector<std::u16string>& causes);

}  // namespace pelka
