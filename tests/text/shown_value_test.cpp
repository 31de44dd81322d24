// SPDX-License-Identifier: MIT
// A value as a user is shown it: on one line, and never longer than the bound.

#include "text/shown_value.h"

#include <gtest/gtest.h>

#include <string>

namespace pelka::text {
namespace {

TEST(ShownValue, StaysOnItsLineAndWithinItsBound) {
    const struct {
        std::u16string value;
        std::size_t most;
        std::u16string shown;
    } cases[] = {
        {u"", 4, u""},
        {u"2025/13/01", 10, u"2025/13/01"},        // exactly the bound: whole
        {u"2025/13/01", 9, u"2025/13/0…"},         // one past it: cut
        {u"a\tb\r\nc\x7f", 16, u"a b  c "},        // control characters as spaces
        {u"ab\U0001F600cd", 3, u"ab…"},            // the cut would part a surrogate pair
        {u"ab\U0001F600cd", 4, u"ab\U0001F600…"},  // the pair whole
        {u"手術日", 0, u"…"},
    };
    for (const auto& c : cases) EXPECT_EQ(shownValue(c.value, c.most), c.shown) << c.most;
    const std::u16string huge(std::size_t{1} << 24, u'\u5B57');
    const std::u16string shown = shownValue(huge);
    EXPECT_EQ(shown.size(), kShownValueUnits + 1);
    EXPECT_EQ(shown.back(), u'…');
}

}  // namespace
}  // namespace pelka::text
