#include "validate_run.h"

#include "fuzz_support.h"
#include "outputs/report.h"
#include "pipeline/pipeline.h"

#include <array>
#include <string>
#include <vector>

namespace veltrona::fuzz {
namespace {

// The warnings that the guards of the later validation stages add for an error inside them.
constexpr std::array<std::string_view, 3> kStageGuardCodes = {
    "NIEPELNA_KONTROLA", "NIEPELNA_KONTROLA_KSIEGOWA", "NIEPELNA_KONTROLA_DODATKOWA"};

// The one error a stage may legitimately stop on: an amount beyond the decimal range.
bool is_expected_stage_failure(const model::Issue& issue) {
    return issue.message.find(": DecimalOverflow: ") != std::string::npos;
}

void check_findings(const model::FileResult& result) {
    auto reader = result.iter_all_issues();
    std::int64_t count = 0;
    while (auto issue = reader.next()) {
        ++count;
        for (auto code : kStageGuardCodes) {
            if (issue->code == code && !is_expected_stage_failure(*issue)) {
                fail("a validation stage stopped on an unexpected error: " + issue->message);
            }
        }
    }
    if (count != result.issues_total()) fail("the findings read back differ in number from issues_total()");
}

}  // namespace

void validate_and_report(std::string_view bytes, const std::optional<std::filesystem::path>& xsd_path,
                         const platform::CompiledSchema* schema) {
    ScratchFolder scratch;
    const auto xml_path = scratch.write("plik.xml", bytes);
    std::vector<model::FileResult> results;
    results.push_back(pipeline::validate_file(xml_path, xsd_path, schema));
    check_findings(results.front());
    outputs::write_reports(results, scratch.path() / "raport.html");
}

}  // namespace veltrona::fuzz
