#include "settings/mapping_marks.h"

#include <string_view>
#include <unordered_map>

#include "settings/row_spellings.h"

namespace pelka {

std::vector<MappingMark> mappingMarks(const CodeTable& table) {
    const std::size_t rows = table.rowCount();
    std::vector<MappingMark> marks(rows);
    std::unordered_map<std::u16string, int> firstRowOf;
    firstRowOf.reserve(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        const int row = static_cast<int>(r);
        MappingMark& mark = marks[r];
        forEachTextStandingFor(table.mappings[r], [&](std::u16string_view text) {
            if (text.empty()) mark = {MappingMarkKind::empty, -1, {}};
            const int first = firstRowOf.try_emplace(std::u16string(text), row).first->second;
            if (mark.kind == MappingMarkKind::empty || first == row) return;
            if (mark.kind == MappingMarkKind::none || first < mark.earlierRow)
                mark = {MappingMarkKind::repeated, first, std::u16string(text)};
        });
    }
    return marks;
}

}  // namespace pelka
