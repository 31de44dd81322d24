// SPDX-License-Identifier: MIT
#include "report/output_clash.h"

#include "fileio/file_identity.h"
#include "fileio/file_io.h"

namespace pelka {

std::vector<RunInput> dataFilesOf(const SurveySettings& settings) {
    // The case file is always first.
    std::vector<RunInput> inputs{{u"患者データファイル", fileio::toPath(settings.patientFilePath)}};
    // The incident file is added only when useIncidentFile is nonzero.
    if (settings.useIncidentFile != 0)
        inputs.push_back({u"偶発症データファイル", fileio::toPath(settings.incidentFilePath)});
    return inputs;
}

std::optional<std::u16string> outputClash(const std::filesystem::path& out, std::span<const RunInput> inputs) {
    for (const RunInput& input : inputs) {
        // namesSameFile compares the files themselves, not the path text. The first input that
        // matches ends the search and is the one named in the message.
        if (!fileio::namesSameFile(out, input.path)) continue;
        std::u16string message =
            u"報告ファイルの出力先が、読み込むファイルと同じです。別の名前で保存してください。\r\n出力先: ";
        message.append(fileio::fromPath(out));
        message.append(u"\r\n");
        message.append(input.what);
        message.append(u": ");
        message.append(fileio::fromPath(input.path));
        return message;
    }
    return std::nullopt;
}

}  // namespace pelka
