#include "settings/mapping_marks.h"

#include <string_view>
#include <unordered_map>

namespace pelka {

std::vector<MappingMark> mappingMarks(const CodeTable& table) {
    const std::size_t rows = table.rowCount();
    std::vector<MappingMark> marks(rows);
    std::unordered_map<std::u16string_view, int> firstRowOf;
    firstRowOf.reserve(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        const std::u16string_view mapping = table.mappings[r];
        const auto [first, isFirst] = firstRowOf.try_emplace(mapping, static_cast<int>(r));
        if (mapping.empty())
            marks[r] = {MappingMarkKind::empty, -1};
        else if (!isFirst)
            marks[r] = {MappingMarkKind::repeated, first->second};
    }
    return marks;
}

}  // namespace pelka
