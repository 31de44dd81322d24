// SPDX-License-Identifier: MIT
#include "report/case_links.h"

namespace pelka {

// Sorts the rows by number with a counting sort. Afterwards each number's rows sit together in
// queuedRows_ between its start and end, with next at start. For example, numbers [5, 7, 5] give
// queue 5 a size of 2 and queue 7 a size of 1; with 5 visited first, queuedRows_ becomes [0, 2,
// 1].
CaseLinks CaseLinks::byPatientNumber(std::span<const std::int32_t> numbers) {
    CaseLinks links(numbers.size());
    links.byNumber_ = true;
    links.queuedRows_.resize(numbers.size());
    // Counting sort by number: the size of each queue, its place, then the rows in table order.
    auto& queues = links.queues_;
    queues.reserve(numbers.size());
    // The first pass creates each number's entry and uses end as its row count.
    for (const std::int32_t number : numbers) ++queues[number].end;
    std::size_t start = 0;
    for (auto& entry : queues) {
        Queue& queue = entry.second;
        const std::size_t size = queue.end;
        // Setting end back to start lets the third pass reuse it as a write cursor, which leaves
        // it at start + size.
        queue.next = queue.end = queue.start = start;
        start += size;
    }
    // Rows are placed in ascending table order, so the queue pairs duplicates in order.
    for (std::size_t row = 0; row < numbers.size(); ++row) links.queuedRows_[queues[numbers[row]].end++] = row;
    return links;
}

// byNumber_ stays false, so caseOf and take use carryingRow_ and taken_ only.
CaseLinks CaseLinks::byCarryingRow(std::size_t caseCount, std::span<const std::int64_t> carryingRow) {
    CaseLinks links(caseCount);
    links.carryingRow_.assign(carryingRow.begin(), carryingRow.end());
    return links;
}

// Nothing is changed here, so asking twice without a take gives the same row. In number mode
// taken_ is not read; advancing next in take does the same job.
std::optional<std::size_t> CaseLinks::caseOf(std::size_t incident, std::int32_t patientNumber) const {
    if (byNumber_) {
        const auto found = queues_.find(patientNumber);
        if (found == queues_.end() || found->second.next == found->second.end) return std::nullopt;
        return queuedRows_[found->second.next];
    }
    if (incident >= carryingRow_.size()) return std::nullopt;
    const std::int64_t row = carryingRow_[incident];
    // A row of -1 (filtered), one out of range or one already taken finds no case.
    if (row < 0 || static_cast<std::size_t>(row) >= taken_.size() || taken_[static_cast<std::size_t>(row)])
        return std::nullopt;
    return static_cast<std::size_t>(row);
}

// The row and number must come from caseOf, or the queue look-up below has no entry.
void CaseLinks::take(std::size_t row, std::int32_t patientNumber, std::size_t incident) {
    taken_[row] = 1;
    if (!byNumber_) return;
    Queue& queue = queues_.find(patientNumber)->second;
    ++queue.next;
    if (queue.end - queue.start > 1) sharedTakes_.push_back({incident, row, patientNumber});
}

std::span<const std::size_t> CaseLinks::rowsNumbered(std::int32_t patientNumber) const {
    const auto found = queues_.find(patientNumber);
    if (found == queues_.end()) return {};
    return std::span<const std::size_t>(queuedRows_)
        .subspan(found->second.start, found->second.end - found->second.start);
}

}  // namespace pelka
