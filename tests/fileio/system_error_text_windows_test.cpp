// SPDX-License-Identifier: MIT
// The reasons Windows gives for a failed file operation, as the user reads them.
#include "fileio/system_error_text.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace pelka::fileio {
namespace {

// The reasons a user meets most read as on POSIX, whatever the language of
// the system's own messages.
TEST(SystemErrorText, CommonReasonsReadAsOnEverySystem) {
    const struct {
        DWORD code;
        const char* text;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, "ファイルまたはフォルダーが見つかりません"},
        {ERROR_PATH_NOT_FOUND, "ファイルまたはフォルダーが見つかりません"},
        {ERROR_ACCESS_DENIED, "アクセスする権限がありません"},
        {ERROR_SHARING_VIOLATION, "ほかのプログラムがファイルを使用中です"},
        {ERROR_LOCK_VIOLATION, "ほかのプログラムがファイルを使用中です"},
        {ERROR_DISK_FULL, "ディスクの空き容量が足りません"},
        {ERROR_FILE_TOO_LARGE, "ファイルが大きすぎます"},
        {ERROR_NO_DATA, "読み取る側のプログラムが終了しました"},
    };
    for (const auto& c : cases) EXPECT_EQ(systemErrorText(static_cast<int>(c.code)), c.text) << c.code;
}

// Any other reason is the system's own text, without the full stop and line
// end it would bring into the brackets it is shown in; a number only when
// the system has no text for it.
TEST(SystemErrorText, OtherReasonsAreTheSystemsOwnWords) {
    const std::string invalidHandle = systemErrorText(ERROR_INVALID_HANDLE);
    EXPECT_FALSE(invalidHandle.empty());
    EXPECT_EQ(invalidHandle.find("コード"), std::string::npos) << invalidHandle;
    EXPECT_EQ(invalidHandle.find_last_of("\r\n"), std::string::npos) << invalidHandle;
    EXPECT_FALSE(invalidHandle.ends_with("。")) << invalidHandle;
    EXPECT_EQ(systemErrorText(0x2FFFFFFF), "予期しないシステムエラーです（コード 805306367）");
}

}  // namespace
}  // namespace pelka::fileio
