#pragma once
// Shared fixtures of the supplementary-check tests: a small JPK document built line by
// line, checked, and its findings written out in full for exact comparisons.

#include "core/business_checks.h"
#include "extra_checks/extra_checks.h"
#include "model/result.h"
#include "platform/xml.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace veltrona::extra_checks::testing {

// The root on line 1, then each body entry on a line of its own (line 2, 3, ...).
inline std::string jpk(std::initializer_list<std::string> body) {
    std::string xml = "<JPK xmlns=\"http://jpk.mf.gov.pl/wzor/2024/09/04/09041/\">\n";
    for (const std::string& line : body) xml += line + "\n";
    return xml + "</JPK>\n";
}

// Runs the checks with the NIP test the pipeline uses, on a result whose audit figures
// start as given.
inline model::FileResult check(const std::string& xml, std::optional<model::AuditFigures> audit = std::nullopt) {
    model::FileResult result("a.xml");
    result.audit = std::move(audit);
    platform::XmlParseOutcome parsed = platform::parse_xml_memory(xml);
    if (!parsed.document) {
        ADD_FAILURE() << "fixture does not parse: " << xml;
        return result;
    }
    check_extra_xml(platform::XmlTreeCopy(xmlDocGetRootElement(parsed.document.get())).top(), result, core::valid_polish_nip);
    return result;
}

// "level | category | code | message | line", then every other filled field with its name.
inline std::string describe(const model::Issue& issue) {
    std::string text = model::level_text(issue.level) + " | " + issue.category + " | " + issue.code + " | " + issue.message + " | " +
                       (issue.line ? std::to_string(*issue.line) : "-");
    if (issue.column) text += " | column=" + std::to_string(*issue.column);
    if (!issue.path.empty()) text += " | path=" + issue.path;
    if (!issue.technical.empty()) text += " | technical=" + issue.technical;
    if (!issue.account_number.empty()) text += " | konto=" + issue.account_number;
    if (!issue.account_name.empty()) text += " | nazwa=" + issue.account_name;
    if (!issue.field_path.empty()) text += " | pole=" + issue.field_path;
    if (issue.field_value) text += " | wartosc=" + *issue.field_value;
    return text;
}

inline std::vector<std::string> describe_all(const model::FileResult& result) {
    std::vector<std::string> lines;
    for (const model::Issue& issue : result.issues) lines.push_back(describe(issue));
    return lines;
}

inline std::vector<std::string> codes(const model::FileResult& result) {
    std::vector<std::string> all;
    for (const model::Issue& issue : result.issues) all.push_back(issue.code);
    return all;
}

}  // namespace veltrona::extra_checks::testing
