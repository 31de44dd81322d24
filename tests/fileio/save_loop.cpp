// SPDX-License-Identifier: MIT
// A second program for the tests of saves beside other programs: saves one
// file over and over, with two contents in turn, and exits with the number
// of saves that failed (the first failure's message on standard error).
//
//     pelka_save_loop FILE SAVES
#include <cstdio>
#include <string>
#include <vector>

#include "fileio/file_io.h"
#include "fileio/program_arguments.h"

namespace {

int saveOverAndOver(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fputs("pelka_save_loop FILE SAVES\n", stderr);
        return 125;
    }
    const std::filesystem::path target = pelka::fileio::argumentPath(args[0]);
    const int saves = std::stoi(args[1]);
    // About the size of a settings file, and a content of another length, so
    // that a reader can tell a whole file from a part of one.
    const std::string contents[] = {std::string(15000, 'a'), std::string(17000, 'b')};
    int failures = 0;
    for (int i = 0; i < saves; ++i) {
        const pelka::fileio::WriteResult result = pelka::fileio::writeFileAtomically(target, contents[i % 2]);
        if (result.ok()) continue;
        if (failures++ == 0) std::fprintf(stderr, "%s\n", result.message.c_str());
    }
    return failures < 100 ? failures : 100;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return saveOverAndOver(pelka::fileio::programArguments(argc, argv)); }
#else
int main(int argc, char** argv) { return saveOverAndOver(pelka::fileio::programArguments(argc, argv)); }
#endif
