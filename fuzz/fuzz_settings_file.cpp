// SPDX-License-Identifier: MIT
// The settings file reader on arbitrary bytes: it must refuse or accept
// without a sanitizer report, stay within a small multiple of the file's size,
// leave the target untouched on refusal, and whatever it accepts must survive
// a write and a second read unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "allocation_bound.h"
#include "settings/line_fields.h"
#include "settings/settings_file.h"
#include "settings/survey_settings.h"

namespace {

using pelka::SurveySettings;

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "fuzz_settings_file: %s %s\n", what, detail.c_str());
    std::abort();
}

// A record a parse can never produce as it stands, to show a refused file
// changed nothing.
const SurveySettings& untouched() {
    static const SurveySettings s = [] {
        SurveySettings r;
        r.resetToDefaults();
        r.reservedText = u"untouched";
        r.complicationCodes.push_back(u"sentinel");
        return r;
    }();
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    SurveySettings parsed = untouched();
    pelka::fileio::Outcome<pelka::SettingsFileStatus> read;
    // Every list entry is at least one byte of the file and becomes at most
    // one 32-byte string object (short texts live inside it); a wide text's
    // bytes become as many bytes of UTF-16, a narrow one's at most twice as
    // many. Vectors reserve exactly their count, and the new record is built
    // beside the old one. The fixed part is the CP932 converter.
    const std::int64_t peak = pelka::fuzz::peakHeapBytesDuring([&] { read = pelka::parseSettings(bytes, parsed); });
    pelka::fuzz::requireBound("parseSettings", peak, size, 48, 256 * 1024);

    const pelka::SettingsSalvage salvage = pelka::salvageSettings(bytes);
    // No settings in use, read whole or salvaged, make a line longer than
    // the reading takes.
    for (const SurveySettings* s : {static_cast<const SurveySettings*>(&parsed), &salvage.settings}) {
        if (!pelka::caseLineFieldsFault(s->patientColumns, s->incidentColumns).empty() ||
            !pelka::incidentLineFieldsFault(s->incidentColumns).empty())
            fail("settings whose column maps make a line too long");
    }
    if (!read.ok()) {
        if (read.message.empty()) fail("a refused file gave no reason");
        if (!(parsed == untouched())) fail("a refused file changed the settings:", read.message);
        if (salvage.faultyField < 1 || salvage.faultyField > 52)
            fail("the fault lies outside the record:", read.message);
        return 0;
    }
    if (!read.message.empty()) fail("an accepted file left an error:", read.message);
    if (salvage.faultyField != 0 || !(salvage.settings == parsed)) fail("a whole file salvaged differently");

    const std::string written = pelka::serializeSettings(parsed);
    SurveySettings again;
    if (const auto back = pelka::parseSettings(written, again); !back.ok())
        fail("the written form does not read back:", back.message);
    if (!(again == parsed)) fail("the written form reads back different settings");
    // The writer has one form per value, so writing the second read gives
    // the same bytes.
    if (pelka::serializeSettings(again) != written) fail("writing is not stable");
    return 0;
}
