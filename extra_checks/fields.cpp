/*
 * Gives the checks trimmed field text and finding details, so that a missing element reads like an
 * empty one and an unknown line is left unset.
 */
#include "extra_checks/fields.h"

#include "platform/text.h"
#include "platform/xml.h"

namespace veltrona::extra_checks::detail {

std::string text_of(const xmlNode* element) {
    if (element == nullptr) return {};
    return std::string(platform::trim(model::own_text(element)));
}

model::IssueDetails at_element(const xmlNode* element) {
    return at_line(platform::node_line(element));
}

model::IssueDetails at_line(long line) {
    model::IssueDetails details;
    if (line > 0) details.line = line;
    return details;
}

}  // namespace veltrona::extra_checks::detail
