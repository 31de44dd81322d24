#include "report/report_bytes.h"

#include <utility>

#include "text/cp932.h"

namespace pelka {

void ReportBytes::add(std::string part) {
    if (!part.empty()) parts_.push_back(std::move(part));
}

std::vector<std::string_view> ReportBytes::parts() const { return {parts_.begin(), parts_.end()}; }

std::size_t ReportBytes::size() const {
    std::size_t bytes = 0;
    for (const std::string& part : parts_) bytes += part.size();
    return bytes;
}

std::string ReportBytes::joined() const {
    std::string whole;
    whole.reserve(size());
    for (const std::string& part : parts_) whole.append(part);
    return whole;
}

std::u16string ReportBytes::text() const {
    std::u16string text;
    for (const std::string& part : parts_) text.append(text::decodeCp932(part));
    return text;
}

}  // namespace pelka
