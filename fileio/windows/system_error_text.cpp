// SPDX-License-Identifier: MIT
#include "fileio/system_error_text.h"

#include <windows.h>

#include "text/cp932.h"

namespace pelka::fileio {
namespace {

// The system's own wording, in Japanese where the system has it, else in the
// language of its installation; empty when it has none for `error`.
std::string systemMessage(DWORD error) {
    for (const DWORD language : {DWORD{MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN)}, DWORD{0}}) {
        wchar_t* message = nullptr;
        const DWORD length = ::FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
            language, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
        if (length == 0) continue;
        std::u16string text(reinterpret_cast<const char16_t*>(message), length);
        ::LocalFree(message);
        // The message stands in brackets after ours: without its full stop and line end.
        while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ' ||
                                 text.back() == u'。' || text.back() == u'.'))
            text.pop_back();
        if (!text.empty()) return text::toUtf8(text);
    }
    return {};
}

}  // namespace

// The reasons a user meets most are worded as on every other system, so the
// same fault reads the same everywhere; the rest in the system's words.
std::string systemErrorText(int error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH: return "ファイルまたはフォルダーが見つかりません";
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD: return "アクセスする権限がありません";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return "ディスクの空き容量が足りません";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE: return "ほかのプログラムがファイルを使用中です";
        case ERROR_WRITE_PROTECT: return "書き込みのできない場所です";
        case ERROR_FILE_TOO_LARGE: return std::string(kFileTooLargeText);
        case ERROR_FILENAME_EXCED_RANGE: return "ファイル名またはパスが長すぎます";
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return "同じ名前のファイルがすでにあります";
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return "メモリが足りません";
        case ERROR_TOO_MANY_OPEN_FILES: return "開いているファイルが多すぎます";
        case ERROR_CANT_RESOLVE_FILENAME: return "リンクがループしています";
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA: return "読み取る側のプログラムが終了しました";
        case ERROR_CRC:
        case ERROR_IO_DEVICE: return "装置の読み書きでエラーが起きました";
        default: break;
    }
    const std::string message = systemMessage(static_cast<DWORD>(error));
    if (!message.empty()) return message;
    return "予期しないシステムエラーです（コード " + std::to_string(error) + "）";
}

}  // namespace pelka::fileio
