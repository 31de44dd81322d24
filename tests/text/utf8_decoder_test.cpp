// SPDX-License-Identifier: MIT
#include "text/utf8_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace pelka::text {
namespace {

// Each ill-formed sequence is one U+FFFD, as much of it taken as could begin
// a character, and the text is the same however the bytes are cut into blocks.
TEST(Utf8Decoder, DecodesWellFormedTextAndMarksEachIllFormedSequence) {
    struct Case {
        std::string_view bytes;
        std::u16string_view text;
    };
    const std::vector<Case> cases = {
        {"", u""},
        {"a,b\r\n", u"a,b\r\n"},
        {std::string_view("a\0b", 3), std::u16string_view(u"a\0b", 3)},
        {"\xE6\x89\x8B\xE8\xA1\x93", u"手術"},
        {"\xC3\xA9", u"é"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xEF\xBB\xBF", u"\uFEFF"},
        {"\x80", u"\uFFFD"},                                // a continuation byte alone
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // an overlong form: C0 is never a lead byte
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong: E0 takes A0-BF next
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // a surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xE6\x89", u"\uFFFD"},                            // cut off by the end
        {"\xE6\x89,", u"\uFFFD,"},                          // cut off by a comma, which stays
        {"\xF0\x9F\x98", u"\uFFFD"},
        {"\xFF"
         "a",
         u"\uFFFDa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bytes));
        EXPECT_EQ(decodeUtf8(c.bytes), c.text);
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            std::u16string text;
            Utf8Decoder decoder;
            decoder.decode(c.bytes.substr(0, cut), text);
            decoder.decode(c.bytes.substr(cut), text);
            decoder.finish(text);
            EXPECT_EQ(text, c.text) << "cut at " << cut;
        }
    }
}

}  // namespace
}  // namespace pelka::text
