// SPDX-License-Identifier: MIT
#pragma once
// The bytes of a finished report file, kept in the parts they were written
// in: the key lines and summary, the lines with an incident, and the other
// case lines of each piece of the case file. Joined, the largest of them
// would be copied once more into fresh memory for nothing: they are written
// and shown part by part.

#include <string>
#include <string_view>
#include <vector>

#include "report/line_bytes.h"

namespace pelka {

class ReportBytes {
public:
    ReportBytes() = default;
    explicit ReportBytes(std::string_view whole) { add(LineBytes(whole)); }

    // Puts `part` behind the parts before; an empty part is left out.
    void add(LineBytes part);
    // The parts in order; valid while this is neither changed nor moved.
    std::vector<std::string_view> parts() const;
    // The report's text. Every part but the last ends a line, where CP932
    // decodes the same in parts as whole.
    std::u16string text() const;

private:
    std::vector<LineBytes> parts_;
};

}  // namespace pelka
