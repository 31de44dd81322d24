#pragma once
// The case and incident fields of a report case line, and the check whether
// an incident is complete enough to be written.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/tables.h"
#include "report/line_bytes.h"
#include "settings/survey_settings.h"

namespace pelka {

// The code of a code-table label: the text before the first ASCII ":" once the
// U+3000 at both ends are gone; empty when there is no ":". A view into `label`.
std::u16string_view LabelCode(std::u16string_view label);

// False when a code the survey requires is missing: kind (both levels),
// cause (three levels), outcome, period, preventability, and, for a cause of
// anaesthesia management (cause1 row 0), any of the nine factors.
bool IsIncidentComplete(const IncidentTable& incidents, std::size_t row);

// Outcome of a field builder. A code index outside its table (or a free index
// where a code is required) is an internal inconsistency: the line is then
// unusable and the report must not be written.
// Not a fileio::Outcome: built per case line, it names a field, not a message.
struct FieldsResult {
    std::string_view outOfTableKey;  // report key of the first such field; empty when every index fits
    bool ok() const { return outOfTableKey.empty(); }
};

// The report's CP932 bytes of every code-table label, of its code and of
// every entry of the complication list, worked out once for a run rather
// than once for every field of every line: a case line is written straight
// in bytes. CP932 encodes character by character, so a line of encoded
// fields is the encoded line.
//
// All entries lie end to end in one buffer followed by kCopyWidth spare
// bytes, so that a short entry can be copied as a whole kCopyWidth block
// (one move instead of a copy of so many bytes). Entries point into that
// buffer: a ReportCodes is neither copied nor moved.
class ReportCodes {
public:
    static constexpr std::size_t kCopyWidth = 16;

    explicit ReportCodes(const SurveySettings& settings);
    ReportCodes(const ReportCodes&) = delete;
    ReportCodes& operator=(const ReportCodes&) = delete;

    // LabelCode of the label at `index`; nullptr when the index names none.
    const std::string_view* code(CodeTableId table, std::int32_t index) const {
        return at(codes_[static_cast<std::size_t>(table)], index);
    }
    // The whole label at `index`; nullptr when the index names none.
    const std::string_view* label(CodeTableId table, std::int32_t index) const {
        return at(labels_[static_cast<std::size_t>(table)], index);
    }
    const std::string_view* complicationCode(std::int32_t index) const { return at(complicationCodes_, index); }

    // The most bytes the case fields (or the incident fields) of one line can
    // take without their free texts, the "_" of every field counted, plus
    // kCopyWidth: room that holds whatever entries and numbers are written.
    std::size_t caseFieldsRoom() const { return caseFieldsRoom_; }
    std::size_t incidentFieldsRoom() const { return incidentFieldsRoom_; }

private:
    using Entries = std::vector<std::string_view>;
    static const std::string_view* at(const Entries& entries, std::int32_t index) {
        // A negative index turns into a number far beyond any table.
        const auto row = static_cast<std::uint32_t>(index);
        return row < entries.size() ? &entries[row] : nullptr;
    }
    std::size_t longest(const Entries& entries) const;
    std::size_t fieldRoom(const FieldDescription& field) const;
    template <std::size_t N>
    std::size_t fieldsRoom(const std::array<FieldDescription, N>& fields) const;

    std::string bytes_;  // every entry end to end, then kCopyWidth spare bytes
    std::array<Entries, kCodeTableCount> codes_;
    std::array<Entries, kCodeTableCount> labels_;
    Entries complicationCodes_;
    std::size_t caseFieldsRoom_ = 0;
    std::size_t incidentFieldsRoom_ = 0;
};

// Appends the 26 case fields of `row` in CP932, each followed by "_".
FieldsResult BuildCaseFields(const PatientTable& cases, std::size_t row, const ReportCodes& codes, LineBytes& out);

// Appends the 20 incident fields of `row` in CP932, separated by "_",
// nothing after the last.
FieldsResult BuildIncidentFields(const IncidentTable& incidents, std::size_t row, const ReportCodes& codes,
                                 LineBytes& out);

}  // namespace pelka
