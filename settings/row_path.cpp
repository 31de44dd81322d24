// SPDX-License-Identifier: MIT
#include "settings/row_path.h"

#include <string_view>

#include "settings/label_indent.h"

namespace pelka {
namespace {

int levelOf(std::u16string_view label) {
    if (isDoublyIndentedLabel(label)) return 2;
    return isIndentedLabel(label) ? 1 : 0;
}

}  // namespace

std::u16string rowPath(const CodeTable& table, int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= table.labels.size()) return {};
    auto r = static_cast<std::size_t>(row);
    std::u16string path(trimIdeographicSpaces(table.labels[r]));
    // Each level's group is the nearest row above on a higher level.
    for (int level = levelOf(table.labels[r]); level > 0 && r > 0;) {
        --r;
        const int above = levelOf(table.labels[r]);
        if (above >= level) continue;
        path = std::u16string(trimIdeographicSpaces(table.labels[r])) + u" › " + path;
        level = above;
    }
    return path;
}

}  // namespace pelka
