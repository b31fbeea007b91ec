/*
 * Reads trimmed field text and builds finding details that carry a line number.
 */
#include "extra_checks/fields.h"

#include "platform/text.h"
#include "platform/xml.h"

namespace veltrona::extra_checks::detail {

std::string text_of(model::Element element) {
    if (element == nullptr) return {};
    return std::string(platform::trim(model::own_text(element)));
}

model::IssueDetails at_element(model::Element element) {
    return at_line(element.line());
}

model::IssueDetails at_line(long line) {
    model::IssueDetails details;
    // Zero or a negative value leaves details.line at its default.
    if (line > 0) details.line = line;
    return details;
}

}  // namespace veltrona::extra_checks::detail
