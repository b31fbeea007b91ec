/*
 * Turns an Issue into one line of text and back. The line carries no field names, so the order of
 * the appends is the format: the reader has to take the fields in the same order and with the
 * matching call, or later values land in the wrong members.
 */
#include "model/issue_line.h"

#include "model/spool_fields.h"

namespace veltrona::model {

void append_issue_line(const Issue& issue, std::string& out) {
    // A single letter needs no escaping, so it bypasses append_field; when read back, anything but
    // "E" becomes a warning.
    out += issue.level == Level::error ? 'E' : 'W';
    out += FIELD_SEPARATOR;
    append_field(issue.category, out);
    append_field(issue.code, out);
    append_field(issue.message, out);
    append_number_field(issue.line, out);
    append_number_field(issue.column, out);
    append_field(issue.path, out);
    append_field(issue.local_path, out);
    append_field(issue.technical, out);
    append_field(issue.account_number, out);
    append_field(issue.account_name, out);
    append_field(issue.field_path, out);
    // Keeps a missing value apart from an empty one.
    append_optional_field(issue.field_value, out);
    out += '\n';
}

Issue issue_from_line(std::string_view line) {
    SpoolFields fields(line);
    Issue issue;
    issue.level = fields.raw() == "E" ? Level::error : Level::warning;
    issue.category = fields.text();
    issue.code = fields.text();
    issue.message = fields.text();
    issue.line = fields.number();
    issue.column = fields.number();
    issue.path = fields.text();
    issue.local_path = fields.text();
    issue.technical = fields.text();
    issue.account_number = fields.text();
    issue.account_name = fields.text();
    issue.field_path = fields.text();
    issue.field_value = fields.optional_text();
    return issue;
}

}  // namespace veltrona::model
