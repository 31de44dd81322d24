// SPDX-License-Identifier: MIT
#include "fileio/file_io.h"

#include <utility>

#include "fileio/input_file.h"
#include "fileio/safe_replace.h"
#include "fileio/system_error_text.h"

namespace pelka::fileio {
namespace {

// A function-local static exists before its first use; while it is empty, no fault is injected.
WriteFaultHook& faultHook() {
    static WriteFaultHook hook;
    return hook;
}

}  // namespace

// With no hook installed every write is allowed; otherwise the hook decides by the bytes written
// so far.
bool writeFaultAllows(std::size_t bytesSoFar) { return !faultHook() || faultHook()(bytesSoFar); }

// std::exchange installs the new hook and keeps the one it replaces for the destructor to restore,
// so nested seams unwind in reverse order.
WriteFaultForTesting::WriteFaultForTesting(WriteFaultHook hook)
    : previous_(std::exchange(faultHook(), std::move(hook))) {}

WriteFaultForTesting::~WriteFaultForTesting() { faultHook() = std::move(previous_); }

WriteResult writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    // The single string_view is passed as a one-part span, so both overloads go through the same
    // writer.
    return writeFileAtomically(target, ByteParts(&bytes, 1));
}

ReadResult readWholeFile(const std::filesystem::path& path, std::uint64_t mostBytes) {
    ReadResult result;
    const InputFile file(path);
    if (!file.isOpen()) {
        // Only noSuchFile becomes missing; every other open failure is cannotOpen.
        result.status = file.failure() == InputFile::Failure::noSuchFile ? ReadStatus::missing : ReadStatus::cannotOpen;
        result.message = path.empty() ? file.error() : "開けません（" + file.error() + "）";
        return result;
    }
    // fail empties bytes, so a failed result never carries partial content.
    const auto fail = [&](std::string error, ReadStatus status = ReadStatus::readError) {
        result.status = status;
        result.message = std::move(error);
        result.bytes = std::string();
        return std::move(result);
    };
    // The size is checked before the buffer is allocated, so an oversized file never takes its
    // size in memory.
    if (file.size() > mostBytes)
        return fail("読み込めません（" + std::string(kFileTooLargeText) + "）", ReadStatus::tooLarge);
    result.bytes.resize(static_cast<std::size_t>(file.size()));
    const InputFile::Filled read = file.readFully(0, result.bytes.data(), result.bytes.size());
    if (read.error != 0) return fail("読み込みに失敗しました（" + systemErrorText(read.error) + "）");
    // A file that grew or shrank meanwhile is caught here as well.
    if (read.bytes != result.bytes.size() || !file.unchangedSinceOpen()) return fail(std::string(kChangedWhileReading));
    result.status = ReadStatus::ok;
    return result;
}

}  // namespace pelka::fileio
