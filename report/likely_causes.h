#pragma once
// Why a run found no case of its year, worked out from the case file's own
// first bytes and from the run's account: the wrong encoding, another
// delimiter, a quoted value that never closes, or dates that all lie in
// other years. What the file decided itself (a mark, TABs, LF line ends) is
// no cause: the account tells how the file was read.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/file_evidence.h"
#include "report/run_account.h"
#include "settings/data_encoding.h"

namespace pelka {

// How many bytes of the case file are looked at.
inline constexpr std::size_t kLikelyCauseHeadBytes = kFileFormHeadBytes;

// Each likely cause as one sentence the user can act on, most likely first;
// empty when none is found. `head` is the start of the case file, `decided`
// the form that head decided for it.
std::vector<std::u16string> likelyCauses(std::string_view head, const DecidedForm& decided, const RunAccount& account);
// The same for a file read with these settings.
std::vector<std::u16string> likelyCauses(std::string_view head, DataEncoding dataEncoding,
                                         std::u16string_view delimiter, const RunAccount& account);

// The question of a run without any case of its year, naming the causes.
std::u16string emptyYearText(const RunAccount& account, const std::vector<std::u16string>& causes);

}  // namespace pelka
