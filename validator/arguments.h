#pragma once
// The terminal program's options and their parser: usage and an error line on the
// error stream with status 2 for bad input, help with status 0.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace veltrona::validator {

// "--xml -" reads a document from standard input.
// --xml and --folder add up in the order given when repeated, so no file a script names is
// dropped; every other option given twice keeps its last value.
struct CliOptions {
    std::vector<std::string> xml;
    std::vector<std::string> folders;
    bool recursive = false;
    std::optional<std::string> xsd;
    std::optional<std::string> pd_map;
    std::optional<std::string> rpd_expected;
    std::string tolerance = "0";
    std::optional<std::string> previous_year;  // the previous year's file of the same taxpayer
    // A correction and the file it corrects: both validated, then compared.
    std::optional<std::string> compare_original;
    std::optional<std::string> compare_correction;
    bool download_xsd = false;
    bool without_xsd = false;
    std::optional<std::string> out;
    std::optional<std::string> json;  // "-": standard output
    std::optional<std::string> xlsx;  // the workbook for a spreadsheet
    long show_issues = 8;
    std::optional<int> jobs;  // files validated at once; none: one per core
    bool gui = false;
    bool version = false;     // print the versions and end
    bool list_codes = false;  // print the catalogue of finding codes as JSON and end
    bool no_report = false;   // no HTML report unless --out names where
    bool offline = false;     // no network at all
};

struct ParsedArguments {
    std::optional<CliOptions> options;  // no value: the program ends with `exit_status`
    int exit_status = 0;
};

ParsedArguments parse_arguments(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace veltrona::validator
