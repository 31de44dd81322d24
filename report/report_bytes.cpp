// SPDX-License-Identifier: MIT
#include "report/report_bytes.h"

#include <utility>

#include "text/cp932.h"

namespace pelka {

void ReportBytes::add(LineBytes part) {
    // Dropping empty parts keeps parts() from yielding empty views.
    if (!part.empty()) parts_.push_back(std::move(part));
}

// The views point into each LineBytes' own buffer, so they stay valid only while parts_ is
// untouched.
std::vector<std::string_view> ReportBytes::parts() const {
    std::vector<std::string_view> views;
    views.reserve(parts_.size());
    for (const LineBytes& part : parts_) views.push_back(part.view());
    return views;
}

std::u16string ReportBytes::text() const {
    std::u16string text;
    // Each part is decoded on its own. This relies on every part but the last ending at a line
    // end.
    for (const LineBytes& part : parts_) text.append(text::decodeCp932(part.view()));
    return text;
}

}  // namespace pelka
