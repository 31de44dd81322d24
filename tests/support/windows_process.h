// SPDX-License-Identifier: MIT
#pragma once
// Test support on Windows: runs a program as a script would, with its
// standard output and error going to files (or output to a pipe nobody
// reads) and one variable of its environment set. Waits for it to end.
#ifdef _WIN32

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "fileio/program_arguments.h"

namespace pelka::test_support {

// One argument quoted as the C runtime of the child splits its command line.
inline std::wstring quotedArgument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

struct ProgramRun {
    std::filesystem::path program;
    std::vector<std::string> args;     // as the program's own command line reads them (UTF-8)
    std::filesystem::path stdoutFile;  // empty: a pipe whose reader has gone
    std::filesystem::path stderrFile;
    std::wstring variable;  // set in the program's environment to `value`
    std::filesystem::path value;
};

// The program's exit status; nothing when it could not be started.
inline std::optional<int> runProgram(const ProgramRun& run) {
    std::wstring command = quotedArgument(run.program.native());
    for (const std::string& arg : run.args) command += L" " + quotedArgument(fileio::argumentPath(arg).native());

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const auto create = [&](const std::filesystem::path& file) {
        return ::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE out = INVALID_HANDLE_VALUE;
    if (run.stdoutFile.empty()) {
        HANDLE readEnd = nullptr;
        if (!::CreatePipe(&readEnd, &out, &inherited, 0)) return std::nullopt;
        ::CloseHandle(readEnd);  // nobody will read
    } else {
        out = create(run.stdoutFile);
    }
    const HANDLE err = create(run.stderrFile);

    const DWORD oldLength = ::GetEnvironmentVariableW(run.variable.c_str(), nullptr, 0);
    std::wstring old(oldLength, L'\0');
    if (oldLength > 0) old.resize(::GetEnvironmentVariableW(run.variable.c_str(), old.data(), oldLength));
    ::SetEnvironmentVariableW(run.variable.c_str(), run.value.c_str());

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const bool started = ::CreateProcessW(run.program.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                          nullptr, nullptr, &startup, &process);
    ::SetEnvironmentVariableW(run.variable.c_str(), oldLength > 0 ? old.c_str() : nullptr);
    ::CloseHandle(out);
    ::CloseHandle(err);
    if (!started) return std::nullopt;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    return static_cast<int>(status);
}

// Runs the program with its standard output and error on `screen`, a
// console screen buffer whose handle may be inherited, as when it is typed
// at a command prompt (`stdoutFile` and `stderrFile` are not used); waits
// for its end.
inline std::optional<int> runProgramInConsole(const ProgramRun& run, HANDLE screen) {
    std::wstring command = quotedArgument(run.program.native());
    for (const std::string& arg : run.args) command += L" " + quotedArgument(fileio::argumentPath(arg).native());
    const DWORD oldLength = ::GetEnvironmentVariableW(run.variable.c_str(), nullptr, 0);
    std::wstring old(oldLength, L'\0');
    if (oldLength > 0) old.resize(::GetEnvironmentVariableW(run.variable.c_str(), old.data(), oldLength));
    ::SetEnvironmentVariableW(run.variable.c_str(), run.value.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = screen;
    startup.hStdError = screen;
    PROCESS_INFORMATION process{};
    const bool started = ::CreateProcessW(run.program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          nullptr, &startup, &process);
    ::SetEnvironmentVariableW(run.variable.c_str(), oldLength > 0 ? old.c_str() : nullptr);
    if (!started) return std::nullopt;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    return static_cast<int>(status);
}

}  // namespace pelka::test_support

#endif
