#pragma once
// Small documents for the accounting audit tests: the root on line 1 and each body entry
// on a line of its own (line 2, 3, ...), so that expected lines read off the list.

#include "accounting/audit.h"
#include "model/result.h"
#include "platform/xml.h"
#include "support/result_fields.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace veltrona::accounting::testing {

using Fields = std::initializer_list<std::pair<std::string, std::string>>;

inline std::string fields_xml(Fields fields) {
    std::string xml;
    for (const auto& [name, value] : fields) xml += "<" + name + ">" + value + "</" + name + ">";
    return xml;
}

// <ZOiS1> with S_1 and the given fields.
inline std::string account(const std::string& code, Fields fields = {}, const char* type = "ZOiS1") {
    return std::string("<") + type + "><S_1>" + code + "</S_1>" + fields_xml(fields) + "</" + type + ">";
}

// A posting; an empty amount leaves its field out.
inline std::string posting(const std::string& code, const std::string& debit, const std::string& credit = "") {
    std::string xml = "<KontoZapis><Z_3>" + code + "</Z_3>";
    if (!debit.empty()) xml += "<Z_4>" + debit + "</Z_4>";
    if (!credit.empty()) xml += "<Z_7>" + credit + "</Z_7>";
    return xml + "</KontoZapis>";
}

// A journal entry with its fields and postings on one line.
inline std::string entry(Fields fields, std::initializer_list<std::string> postings = {}) {
    std::string xml = "<Dziennik>" + fields_xml(fields);
    for (const std::string& item : postings) xml += item;
    return xml + "</Dziennik>";
}

inline std::string jpk(const std::vector<std::string>& body) {
    std::string xml = "<JPK xmlns=\"http://jpk.mf.gov.pl/wzor/2024/09/04/09041/\">\n";
    for (const std::string& line : body) xml += line + "\n";
    return xml + "</JPK>\n";
}

// Header dates of a file covering exactly its fiscal year 2024.
inline model::Json whole_year_2024() {
    return model::Json{{"DataOd", "2024-01-01"}, {"DataDo", "2024-12-31"},
                      {"RokDataOd", "2024-01-01"}, {"RokDataDo", "2024-12-31"}};
}

// Parses the document and audits it into `result` (whose header the caller may have set).
inline void audit_into(model::FileResult& result, const std::string& xml, const AccountingOptions* options = nullptr) {
    platform::XmlParseOutcome parsed = platform::parse_xml_memory(xml);
    ASSERT_TRUE(parsed.document) << "fixture does not parse";
    run_accounting_audit(platform::XmlTreeCopy(xmlDocGetRootElement(parsed.document.get())).top(), result, options);
}

inline model::FileResult audit(const std::vector<std::string>& body, model::Json metadata = model::Json::object(),
                               const AccountingOptions* options = nullptr) {
    model::FileResult result("a.xml");
    if (!metadata.empty()) result.header = veltrona::testing::header_of(metadata);
    audit_into(result, jpk(body), options);
    return result;
}

// "level | area | code | message | line" of every finding, for readable comparisons.
inline std::vector<std::string> findings(const model::FileResult& result) {
    std::vector<std::string> lines;
    for (const model::Issue& issue : result.issues) {
        lines.push_back(model::level_text(issue.level) + " | " + issue.category + " | " + issue.code + " | " + issue.message + " | " +
                        (issue.line ? std::to_string(*issue.line) : "-"));
    }
    return lines;
}

// Each row as its one-line JSON text, keys in their order.
template <class Row>
std::vector<std::string> rows(const std::vector<Row>& list) {
    std::vector<std::string> texts;
    for (const Row& row : list) texts.push_back(model::row_to_json(row).dump());
    return texts;
}

}  // namespace veltrona::accounting::testing
