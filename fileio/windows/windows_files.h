// SPDX-License-Identifier: MIT
#pragma once
// What the Windows forms of the file layer share.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include <windows.h>

#include "fileio/system_error_text.h"

namespace pelka::fileio {

// ReadFile and WriteFile count in 32 bits; larger blocks go in steps of this.
inline constexpr std::size_t kMostBytesPerCall = std::size_t{1} << 30;

inline int lastError() { return static_cast<int>(::GetLastError()); }
inline std::string lastErrorText() { return systemErrorText(lastError()); }

// How long an open or a rename that finds the file in use is tried again
// before the file is refused as in use. A save holds the file it replaces
// for a moment (the open that asks whether it may be written, the rename),
// and a read holds the file it reads until it has read it: a reader and a
// save of one file that meet pass each other within milliseconds this way,
// while a program that keeps the file open (a spreadsheet, a sync client)
// still keeps us out.
inline constexpr ULONGLONG kInUseRetryMilliseconds = 200;

// Calls `attempt` until it succeeds, fails for a reason other than a sharing
// violation (or `alsoInUse`: a rename over a file that is open is refused as
// access denied), or the moment has passed; false with the reason of the
// last attempt in GetLastError.
template <typename Attempt>
bool retryWhileInUse(Attempt attempt, DWORD alsoInUse = ERROR_SHARING_VIOLATION) {
    const ULONGLONG until = ::GetTickCount64() + kInUseRetryMilliseconds;
    while (!attempt()) {
        const DWORD error = ::GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != alsoInUse) || ::GetTickCount64() >= until) return false;
        ::Sleep(1);
    }
    return true;
}

// Closes a handle when it goes out of scope.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~OwnedHandle() {
        if (isOpen()) ::CloseHandle(handle_);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// Writes all of `bytes` to `file`; false with the reason in GetLastError.
inline bool writeAllTo(HANDLE file, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min(kMostBytesPerCall, bytes.size() - done));
        if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) return false;
        done += written;
    }
    return true;
}

}  // namespace pelka::fileio
