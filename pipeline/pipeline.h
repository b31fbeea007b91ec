#pragma once
// One file through the checks: reading, XML safety, root and namespace, XSD validation,
// then the later stages, each under its own guard.

#include "accounting/options.h"
#include "model/result.h"
#include "model/year_figures.h"
#include "platform/xml.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace veltrona::pipeline {

// What every reading of a file does first: the result named after the file, its size, and
// the notice of no XSD check or the schema (the run's, hashed, or compiled here). `result`
// is final when `done` (the file or the schema could not be read). The schema in use is
// derived on each call, so the value holds no pointer into itself and stays sound when moved.
struct PreparedFile {
    model::FileResult result;
    const platform::CompiledSchema* given = nullptr;  // the run's compiled schema, when the file is checked against one
    std::optional<platform::CompiledSchema> compiled;
    bool done = false;

    const platform::CompiledSchema* schema() const { return given != nullptr ? given : (compiled ? &*compiled : nullptr); }
};
PreparedFile prepare_file(const std::filesystem::path& xml_path, const std::optional<std::filesystem::path>& xsd_path,
                          const platform::CompiledSchema* schema);

// A document that is not well-formed: one finding per entry of the parser's log (lines
// and columns of 0 are none), or `failure` when the log is empty.
void report_parse_failure(const std::vector<platform::XmlError>& errors, const std::string& failure,
                          model::FileResult& result);
// A document with a document type declaration: refused, and nothing more is examined.
void report_dtd(model::FileResult& result);

// Without xsd_path the file is checked without XSD. `schema`, when given, must have been
// compiled from xsd_path; without it the schema is compiled here. The accounting options
// go to the audit unchanged; without them it uses its defaults.
// The file is read as a stream of records; a document whose parts come in an order the
// checks cannot follow in one pass is read a second time, in order, with the facts the
// first reading gathered for it. With the official schema set each reading is validated by
// the compiled validator, and one it rejects is made again with libxml2's validator for its
// messages (docs/compiled_validation.md). `readings`, when given, gets how many readings the
// result comes from (0 when the file was not read at all, 1 or 2; a reading made again counts
// once). `year_figures`, when given, gets the file's
// year figures when it was read to its end and did not change meanwhile
// (pipeline/streamed_checks.h), nothing otherwise.
// The file is opened once, and every reading (the second one, the lines behind the
// findings) goes through that one descriptor. When the file changed during the check (its
// name now names another file, or its size or time of last change differ), the result
// gets an error saying so; when the bytes read themselves may have changed, the findings
// get no lines. `after_reading`, when given, is called after each streamed reading with
// the number of readings made so far (tests change the file there). `reading_position`, when
// given, hears after each block how far the current reading is (a file may be read twice).
// Once `stop` is requested the reading ends at its next block and validate_file throws
// ReadingStopped: a file read only in part has no result.
struct ReadingStopped {};
model::FileResult validate_file(const std::filesystem::path& xml_path,
                                const std::optional<std::filesystem::path>& xsd_path,
                                const platform::CompiledSchema* schema = nullptr,
                                const accounting::AccountingOptions* accounting_options = nullptr, int* readings = nullptr,
                                std::optional<model::YearFigures>* year_figures = nullptr,
                                const std::function<void(int)>& after_reading = {},
                                const std::function<void(std::uint64_t position)>& reading_position = {},
                                std::stop_token stop = {});

}  // namespace veltrona::pipeline
