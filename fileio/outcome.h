// SPDX-License-Identifier: MIT
#pragma once
// The one shape of what an operation that can fail hands back: how it
// ended and, on a failure, why, in words the user can act on.

#include <string>

namespace pelka::fileio {

// `Status` is an enumeration whose first value, `ok`, is success; a default
// Outcome is a success.
template <class Status>
struct Outcome {
    Status status{};
    std::string message;  // UTF-8 Japanese; empty when ok
    bool ok() const { return status == Status::ok; }
};

}  // namespace pelka::fileio
