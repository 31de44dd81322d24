// SPDX-License-Identifier: MIT
#pragma once
// The case and incident fields of a report case line, and the check whether
// an incident is complete enough to be written.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/tables.h"
#include "report/case_links.h"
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

// The report's CP932 bytes of every code-table label, of its code, of every
// entry of the complication list and of the small amounts, worked out once
// for a run rather than once for every field of every line: a case line is
// written straight in bytes. CP932 encodes character by character, so a
// line of encoded fields is the encoded line.
//
// Each entry is kept as the field it makes, its bytes and the "_" that ends
// it, in a block of kCopyWidth bytes: a field is written as one move of a
// whole block, whose bytes past the field are overwritten or cut off. A
// ReportCodes is neither copied nor moved, since long entries point into
// its buffer.
class ReportCodes {
public:
    static constexpr std::size_t kCopyWidth = 16;
    // Amounts from 0 to one below this have blocks of their own; nearly every
    // amount of a case list is among them.
    static constexpr std::uint32_t kNumberBlockCount = 1000;

    // The field's bytes, then the count of them in the last byte. An entry
    // too long for a block counts 0, and its bytes hold where the entry lies
    // instead (see longEntry).
    struct FieldBlock {
        std::array<char, kCopyWidth - 1> bytes;
        std::uint8_t size;
    };
    using Blocks = std::span<const FieldBlock>;

    explicit ReportCodes(const SurveySettings& settings);
    ReportCodes(const ReportCodes&) = delete;
    ReportCodes& operator=(const ReportCodes&) = delete;

    // Row i: LabelCode of label i of `table`.
    Blocks codeBlocks(CodeTableId table) const { return codeBlocks_[static_cast<std::size_t>(table)]; }
    // Row i: the whole label i of `table`.
    Blocks labelBlocks(CodeTableId table) const { return labelBlocks_[static_cast<std::size_t>(table)]; }
    // Row 0: the empty field of "none" (-1); row i + 1: the code of entry i.
    Blocks complicationBlocks() const { return complicationBlocks_; }
    // Row i: the amount i in decimal.
    Blocks numberBlocks() const { return numberBlocks_; }
    // Row a * kUnitStride + u: the amount a, then the code of blood unit u,
    // for a below kPairedAmountCount and u below pairedUnitCount(): the two
    // fields of an amount and its unit in one block.
    static constexpr std::uint32_t kPairedAmountCount = 100;
    static constexpr std::uint32_t kUnitStride = 4;
    Blocks amountWithUnitBlocks() const { return amountWithUnitBlocks_; }
    std::uint32_t pairedUnitCount() const { return pairedUnitCount_; }

    // The bytes of the entry of a block that counts 0, without the "_".
    static std::string_view longEntry(const FieldBlock& block);
    // Whether every block a line is written from counts its bytes: then a
    // field needs no look at its count before the move.
    bool allShort() const { return allShort_; }

    // The most bytes the case fields (or the incident fields) of one line can
    // take without their free texts, the "_" of every field counted, plus
    // kCopyWidth: room that holds whatever entries and numbers are written.
    std::size_t caseFieldsRoom() const { return caseFieldsRoom_; }
    std::size_t incidentFieldsRoom() const { return incidentFieldsRoom_; }

private:
    // The bytes of the longest field among `blocks`, with its "_".
    static std::size_t longest(Blocks blocks);
    Blocks blocksOf(const FieldDescription& field) const;
    bool writtenBlocksShort() const;
    std::size_t fieldRoom(const FieldDescription& field) const;
    template <std::size_t N>
    std::size_t fieldsRoom(const std::array<FieldDescription, N>& fields) const;

    std::string bytes_;               // every entry end to end
    std::vector<FieldBlock> blocks_;  // the blocks of every entry, table after table
    std::array<Blocks, kCodeTableCount> codeBlocks_;
    std::array<Blocks, kCodeTableCount> labelBlocks_;
    Blocks complicationBlocks_;
    Blocks numberBlocks_;
    Blocks amountWithUnitBlocks_;
    std::uint32_t pairedUnitCount_ = 0;
    bool allShort_ = true;
    std::size_t caseFieldsRoom_ = 0;
    std::size_t incidentFieldsRoom_ = 0;
};

// Appends the 26 case fields of `row` in CP932, each followed by "_".
FieldsResult BuildCaseFields(const PatientTable& cases, std::size_t row, const ReportCodes& codes, LineBytes& out);

// A case row whose line cannot be written, and the report key of the field
// at fault.
struct RowFault {
    std::size_t row = 0;
    std::string_view key;
};

// Appends the case line, the case fields and CR LF, of every row in
// [first, last) that `links` has not taken. The first row whose line cannot
// be written stops them, part of its line written.
std::optional<RowFault> BuildUntakenCaseLines(const PatientTable& cases, std::size_t first, std::size_t last,
                                              const CaseLinks& links, const ReportCodes& codes, LineBytes& out);

// Appends the 20 incident fields of `row` in CP932, separated by "_",
// nothing after the last.
FieldsResult BuildIncidentFields(const IncidentTable& incidents, std::size_t row, const ReportCodes& codes,
                                 LineBytes& out);

}  // namespace pelka
