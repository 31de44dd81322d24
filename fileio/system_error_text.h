#pragma once
// The reason for a failed file operation, in words the user can act on.
// Every message that passes on a reason from the operating system goes
// through here, so that no dialog or command-line line shows the system's
// English text.

#include <string>

namespace pelka::fileio {

// `error` is an errno value; the result is UTF-8 Japanese.
std::string systemErrorText(int error);

}  // namespace pelka::fileio
