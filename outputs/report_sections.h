#pragma once
// The pieces of the HTML report, each appended to a text that the writer passes on to
// the file. Rows of reconciliation and issues come one at a time, so that no piece grows
// with the number of rows.

#include "model/result.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrona::outputs {

// Doctype, head with the stylesheet (`page_rules` at its end), the opening of body and main,
// the heading and the two introductory paragraphs.
void append_document_start(std::string& out, std::string_view generated_at, std::string_view page_rules = {});
// The overview section with one table row per result.
void append_overview(std::string& out, const std::vector<std::reference_wrapper<const model::FileResult>>& results);

// A file's section from its opening up to the control sums; `number` counts from 1.
void append_section_start(std::string& out, const model::FileResult& result, std::size_t number);
// Heading and table head of the reconciliation (only when the result has rows).
void append_reconciliation_start(std::string& out, const model::FileResult& result);
void append_reconciliation_row(std::string& out, const model::ReconciliationRow& row);
// Closes the reconciliation table.
void append_reconciliation_end(std::string& out);
// The tax summary, when the result has rows.
void append_tax_summary(std::string& out, const model::FileResult& result);
// The heading of the issues.
void append_issues_heading(std::string& out, const model::FileResult& result);
// The table head when there are issues, or the "nothing found" paragraph when there are none.
void append_issues_start(std::string& out, const model::FileResult& result);
// A finding; with `excerpt`, the file's lines behind it under it, closed until opened.
void append_issue_row(std::string& out, const model::Issue& issue, const model::Excerpt* excerpt = nullptr);
// "Fragment pliku (wiersze 25–27)": what an excerpt covers.
std::string excerpt_title(const model::Excerpt& excerpt);
// The excerpt's lines as spans: numbered, the finding's own line marked, its value highlighted.
void append_excerpt_lines(std::string& out, const model::Excerpt& excerpt, const model::Issue& issue);
// Closes the issue table, adds the notes about issues beyond the window's list and findings
// without the file's lines, closes the section.
void append_section_end(std::string& out, const model::FileResult& result);

void append_document_end(std::string& out);

}  // namespace veltrona::outputs
