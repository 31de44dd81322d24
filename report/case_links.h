// SPDX-License-Identifier: MIT
#pragma once
// Which case row each incident is written onto. Every case row takes at most
// one incident; rows left untaken get a line of their own.
//
// An incident carried on a case line (single-file mode) belongs to that very
// line: linking it by patient number would put it on another operation of the
// same patient. An incident of a separate incident file has only its patient
// number: it belongs to the first case row of the survey year with that number
// that no earlier incident has taken, so duplicates on either side pair up in
// order. Look-ups and takes are constant time.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace pelka {

class CaseLinks {
public:
    // Separate incident file: `casePatientNumbers` of every case row in table order.
    static CaseLinks byPatientNumber(std::span<const std::int32_t> casePatientNumbers);
    // Single file: `carryingRow[k]` is the case row of incident k, -1 when that
    // row is not among the cases (dropped by the year filter).
    static CaseLinks byCarryingRow(std::size_t caseCount, std::span<const std::int64_t> carryingRow);

    // The free case row of incident `incident`, if any.
    std::optional<std::size_t> caseOf(std::size_t incident, std::int32_t patientNumber) const;
    // Marks `row`, found by caseOf for `incident`, as written.
    void take(std::size_t row, std::int32_t patientNumber, std::size_t incident);
    bool isTaken(std::size_t row) const { return taken_[row] != 0; }
    // Separate incident file: whether any case row holds `patientNumber`,
    // taken or not.
    bool hasCaseNumbered(std::int32_t patientNumber) const { return queues_.contains(patientNumber); }
    // Separate incident file: every case row with `patientNumber`, in table order.
    std::span<const std::size_t> rowsNumbered(std::int32_t patientNumber) const;

    // An incident written onto a case row whose patient number other case
    // rows hold too: the format links it to the first free one, which may not
    // be the operation it belongs to.
    struct SharedTake {
        std::size_t incident = 0;
        std::size_t row = 0;
        std::int32_t patientNumber = -1;
    };
    const std::vector<SharedTake>& sharedTakes() const { return sharedTakes_; }

private:
    struct Queue {
        std::size_t next = 0;  // position in queuedRows_ of the first free row of the number
        std::size_t end = 0;
        std::size_t start = 0;  // of its first row
    };

    explicit CaseLinks(std::size_t caseCount) : taken_(caseCount, 0) {}

    // A byte a row, not std::vector<bool>: the writer asks about every row,
    // and a byte is one load where a bit is a shift and a mask on top.
    std::vector<std::uint8_t> taken_;
    bool byNumber_ = false;
    std::vector<std::int64_t> carryingRow_;
    std::unordered_map<std::int32_t, Queue> queues_;
    std::vector<std::size_t> queuedRows_;  // the rows of each number together, in table order
    std::vector<SharedTake> sharedTakes_;
};

}  // namespace pelka
