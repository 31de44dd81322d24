// SPDX-License-Identifier: MIT
// The names Windows would not keep as given: its devices under any case,
// extension, trailing space or dot, and names ending in a space or a dot.
#include "fileio/windows_file_names.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cp932.h"

namespace pelka::fileio {
namespace {

TEST(WindowsFileNames, DevicesAndTrailingSpacesOrDotsAreRefused) {
    struct Case {
        std::u16string name;
        const char* refusal;  // a part of the message; nullptr: the name is fine
    };
    const Case cases[] = {
        {u"NUL", "装置の名前"},
        {u"nul.txt", "装置の名前"},
        {u"Nul.Report.txt", "装置の名前"},
        {u"NUL .txt", "装置の名前"},
        {u"CON", "装置の名前"},
        {u"prn.dat", "装置の名前"},
        {u"AUX.dat", "装置の名前"},
        {u"COM1.txt", "装置の名前"},
        {u"com9", "装置の名前"},
        {u"LPT1.csv", "装置の名前"},
        {u"lpt9.txt", "装置の名前"},
        {u"COM¹.txt", "装置の名前"},
        {u"NUL ", "最後が空白か「.」"},
        {u"NUL.", "最後が空白か「.」"},
        {u"RID2025.txt ", "最後が空白か「.」"},
        {u"RID2025.", "最後が空白か「.」"},
        {u"報告　.txt.", "最後が空白か「.」"},
        {u"RID2025.txt", nullptr},
        {u"NULL.txt", nullptr},
        {u"CONSOLE.txt", nullptr},
        {u"COM0.txt", nullptr},
        {u"COM10.txt", nullptr},
        {u"LPT.txt", nullptr},
        {u"my NUL.txt", nullptr},
        {u"AUXdata.csv", nullptr},
        {u".pelka_book.dat", nullptr},
        {u"ＮＵＬ.txt", nullptr},  // full-width letters are other characters
    };
    for (const Case& c : cases) {
        const std::string shown = text::toUtf8(c.name);
        SCOPED_TRACE("[" + shown + "]");
        const std::optional<std::string> refusal = windowsFileNameRefusal(c.name);
        if (c.refusal == nullptr) {
            EXPECT_FALSE(refusal) << *refusal;
            continue;
        }
        ASSERT_TRUE(refusal);
        EXPECT_NE(refusal->find(c.refusal), std::string::npos) << *refusal;
        EXPECT_NE(refusal->find("「" + shown + "」"), std::string::npos) << "names the file: " << *refusal;
    }
}

}  // namespace
}  // namespace pelka::fileio
