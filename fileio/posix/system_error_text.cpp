// SPDX-License-Identifier: MIT
#include "fileio/system_error_text.h"

#include <cerrno>

namespace pelka::fileio {

// Maps errno values to Japanese messages, several values sharing one; any other value falls back
// to a message carrying its number, so the code is not lost.
std::string systemErrorText(int error) {
    switch (error) {
        case ENOENT: return "ファイルまたはフォルダーが見つかりません";
        case EACCES:
        case EPERM: return "アクセスする権限がありません";
        case ENOSPC:
#ifdef EDQUOT
        // EDQUOT, a quota used up, is reported as a full disk, but only on systems that define it.
        case EDQUOT:
#endif
            return "ディスクの空き容量が足りません";
        // EWOULDBLOCK covers a lock refused by flock with LOCK_NB.
        case EWOULDBLOCK:
        case EBUSY:
        case ETXTBSY: return "ほかのプログラムがファイルを使用中です";
        case EISDIR: return std::string(kFolderNotFileText);
        case ENOTDIR: return "パスの途中にフォルダーではないものがあります";
        case EROFS: return "書き込みのできない場所です";
        case EFBIG: return std::string(kFileTooLargeText);
        case ENAMETOOLONG: return "ファイル名またはパスが長すぎます";
        case EEXIST: return "同じ名前のファイルがすでにあります";
        case ENOMEM: return "メモリが足りません";
        case EMFILE:
        case ENFILE: return "開いているファイルが多すぎます";
        case ELOOP: return "リンクがループしています";
        case EPIPE: return "読み取る側のプログラムが終了しました";
        case ENXIO: return "読み取る側のいないパイプか、存在しない装置です";
        case EIO: return "装置の読み書きでエラーが起きました";
        default: return "予期しないシステムエラーです（コード " + std::to_string(error) + "）";
    }
}

}  // namespace pelka::fileio
