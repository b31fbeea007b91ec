#include "pipeline/pipeline.h"

#include "core/compiled_stream_judge.h"
#include "pipeline/document_facts.h"
#include "pipeline/excerpts.h"
#include "pipeline/stage_timer.h"
#include "pipeline/streamed_checks.h"
#include "platform/errors.h"
#include "platform/input_file.h"
#include "platform/records_on_another_thread.h"
#include "platform/resolved_path.h"
#include "platform/sha256.h"
#include "platform/unique_fd.h"
#include "platform/utf8_path.h"
#include "platform/xml_input.h"
#include "platform/xml_stream.h"
#include "schema_setup/schema.h"

#include <cerrno>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

namespace veltrona::pipeline {
namespace {

constexpr const char* kWithoutXsd =
    "Nie wykonano kontroli zgodnosci z XSD. Wyniki obejmuja wylacznie skladnie XML i kontrole ksiegowe; "
    "plik NIE JEST potwierdzony jako zgodny ze struktura MF.";

// Reads the size; false (with the finding added) when the file's properties cannot be read.
bool read_size(const std::filesystem::path& path, model::FileResult& result) {
    std::error_code error;
    const platform::PathKind kind = platform::path_kind(path, error);
    if (error) {
        result.add(model::finding::BRAK_PLIKU,
                   "Nie mozna odczytac pliku XML: " + platform::os_error_text(error.value(), path));
        return false;
    }
    if (!kind.regular_file) {
        // A folder, device, pipe or socket would never end or never make sense as a document.
        result.add(model::finding::BRAK_PLIKU, "Nie mozna odczytac pliku XML: " + platform::not_a_regular_file_text(path));
        return false;
    }
    result.size_bytes = kind.size;
    return true;
}

// Hashes the schema and compiles it when the caller has none; false when that fails.
bool prepare_schema(const std::filesystem::path& xsd_path, const platform::CompiledSchema* given,
                    std::optional<platform::CompiledSchema>& compiled, model::FileResult& result) {
    try {
        if (std::error_code error; std::filesystem::exists(xsd_path, error) &&
                                   !std::filesystem::is_regular_file(xsd_path, error)) {
            result.add(model::finding::BRAK_SCHEMATU,
                       "Nie mozna odczytac pliku XSD: " + platform::not_a_regular_file_text(xsd_path));
            return false;
        }
        result.schema_sha256 = platform::sha256_file(xsd_path);
        if (given == nullptr) compiled.emplace(schema_setup::compile_schema(xsd_path));
        return true;
    } catch (const std::system_error& error) {
        result.add(model::finding::BRAK_SCHEMATU, platform::os_error_text(error.code().value(), xsd_path));
    } catch (const schema_setup::SchemaSetupError& error) {
        result.add(model::finding::BRAK_SCHEMATU, error.what());
    }
    return false;
}

}  // namespace

void report_parse_failure(const std::vector<platform::XmlError>& errors, const std::string& failure,
                          model::FileResult& result) {
    if (errors.empty()) {
        result.add(model::finding::NIEPOPRAWNY_XML, failure);
        return;
    }
    // Lines and columns count from 1; 0 is the log's word for none, as for a file that
    // could not be opened.
    auto known = [](long number) { return number > 0 ? std::optional<long>(number) : std::nullopt; };
    for (const auto& entry : errors) {
        result.add(model::finding::NIEPOPRAWNY_XML, entry.message,
                   {.line = known(entry.line),
                    .column = known(entry.column),
                    .path = entry.path,
                    .local_path = entry.local_path});
    }
}

PreparedFile prepare_file(const std::filesystem::path& xml_path, const std::optional<std::filesystem::path>& xsd_path,
                          const platform::CompiledSchema* schema) {
    PreparedFile prepared{model::FileResult(platform::utf8_of(platform::resolved_path(xml_path)),
                                            xsd_path ? platform::utf8_of(platform::resolved_path(*xsd_path)) : ""),
                          xsd_path ? schema : nullptr, std::nullopt, false};
    model::FileResult& result = prepared.result;
    if (!timed_stage("size", [&] { return read_size(xml_path, result); })) {
        prepared.done = true;
        return prepared;
    }
    if (!xsd_path) {
        result.add(model::finding::BEZ_XSD, kWithoutXsd);
    } else if (!timed_stage("schema", [&] { return prepare_schema(*xsd_path, schema, prepared.compiled, result); })) {
        prepared.done = true;
        return prepared;
    }
    return prepared;
}

void report_dtd(model::FileResult& result) {
    result.add(model::finding::NIEDOZWOLONE_DTD,
               "Plik zawiera DTD; ze wzgledow bezpieczenstwa jego analiza zostala wstrzymana.");
    result.xsd_valid = false;
}

namespace {

// The result of a streamed reading that went to its end, or stopped at a document type
// declaration: such a document is reported as such and nothing more, well-formed or not.
model::FileResult _finish_reading(StreamedChecks& checks, const platform::XmlStreamOutcome& outcome, model::FileResult result) {
    if (outcome.has_dtd) {
        report_dtd(result);
        return result;
    }
    if (!outcome.well_formed) {
        report_parse_failure(outcome.errors, outcome.failure, result);
        result.xsd_valid = false;
        return result;
    }
    result.xml_valid = true;
    timed_stage("finish", [&] { checks.finish_into(outcome, result); });
    return result;
}

}  // namespace

namespace {

model::FileResult checked_file(platform::InputFile& file, const std::optional<std::filesystem::path>& xsd_path,
                               const platform::CompiledSchema* schema,
                               const accounting::AccountingOptions* accounting_options, int& readings,
                               std::optional<model::YearFigures>* year_figures, const std::function<void(int)>& after_reading) {
    readings = 0;
    PreparedFile prepared = prepare_file(file.path(), xsd_path, schema);
    model::FileResult& result = prepared.result;
    if (prepared.done) return std::move(result);
    // The size of the file read, which may differ from what the name showed a moment before.
    if (file.is_open()) result.size_bytes = file.size();
    const platform::CompiledSchema* active = prepared.schema();
    // With the official set the compiled validator judges each reading; a document it
    // rejects is read again with libxml2's validator, whose entries make the findings, so
    // that every message, line and path is libxml2's. Only the kept reading is counted.
    const bool compiled = active != nullptr && active->official_set();
    struct Reading {
        std::unique_ptr<StreamedChecks> checks;
        platform::XmlStreamOutcome outcome;
    };
    const auto read_once = [&](const auto& make_checks) {
        Reading reading{make_checks(), {}};
        bool accepted = false;
        // The checks run beside the parser and the validator, on a second core when there is one.
        const auto stream = [&](const platform::CompiledSchema* with, platform::XmlStreamJudge* judge) {
            if (std::thread::hardware_concurrency() < 2) return platform::stream_xml_file(file, with, *reading.checks, judge);
            platform::RecordsOnAnotherThread checks_beside(*reading.checks);
            return platform::stream_xml_file(file, with, checks_beside, judge);
        };
        if (compiled) {
            core::CompiledStreamJudge judge;
            reading.outcome = timed_stage("compiled", [&] { return stream(nullptr, &judge); });
            accepted = reading.outcome.schema_outcome == 0;
            if (!accepted) reading.checks = make_checks();
        }
        if (!accepted) {
            reading.outcome = timed_stage("stream", [&] { return stream(active, nullptr); });
        }
        ++readings;
        if (after_reading) after_reading(readings);
        return reading;
    };

    Reading first = read_once([&] {
        auto checks = std::make_unique<StreamedChecks>(active != nullptr, accounting_options);
        if (year_figures != nullptr) checks->gather_year_figures();
        return checks;
    });
    if (!first.checks->out_of_order() || first.outcome.has_dtd) {
        result = _finish_reading(*first.checks, first.outcome, std::move(result));
        if (year_figures != nullptr) *year_figures = first.checks->take_year_figures();
        return std::move(result);
    }

    // Parts in an order the checks cannot follow in one pass: from there on the reading
    // gathered the header and the off-balance accounts, and a second streamed reading hands
    // every record over in document order.
    const std::unique_ptr<DocumentFacts> facts = first.checks->take_facts();
    first.checks.reset();
    Reading ordered = read_once([&] {
        auto checks = std::make_unique<StreamedChecks>(active != nullptr, accounting_options, facts.get());
        if (year_figures != nullptr) checks->gather_year_figures();
        return checks;
    });
    result = _finish_reading(*ordered.checks, ordered.outcome, std::move(result));
    if (year_figures != nullptr) *year_figures = ordered.checks->take_year_figures();
    return std::move(result);
}

// After the last reading: a file that is not the one opened, or not as it was, makes the
// result an error, since it may mix two files or describe one the name no longer shows.
// Lines read after its bytes changed would show another file under the findings: none
// are shown then.
void note_change(const platform::InputFile& file, model::FileResult& result) {
    const platform::FileChange change = file.changes();
    if (!change.any()) return;
    std::string message =
        "Plik zmienił się w trakcie sprawdzania (został zastąpiony innym albo zapisany na nowo); "
        "wynik nie opisuje pliku, który jest teraz pod tą nazwą. Sprawdź plik ponownie, gdy żaden program "
        "już go nie zapisuje.";
    if (change.contents) {
        result.excerpts.clear();
        message += " Fragmenty pliku przy ustaleniach zostały pominięte.";
    }
    result.add(model::finding::PLIK_ZMIENIONY, std::move(message));
}

}  // namespace

model::FileResult validate_file(const std::filesystem::path& xml_path,
                                const std::optional<std::filesystem::path>& xsd_path,
                                const platform::CompiledSchema* schema,
                                const accounting::AccountingOptions* accounting_options, int* readings,
                                std::optional<model::YearFigures>* year_figures, const std::function<void(int)>& after_reading,
                                const std::function<void(std::uint64_t)>& reading_position, std::stop_token stop) {
    if (year_figures != nullptr) year_figures->reset();
    platform::InputFile file(xml_path);
    if (reading_position) file.note_reads(reading_position);
    file.stop_reading_on(stop);
    int made = 0;
    model::FileResult result = checked_file(file, xsd_path, schema, accounting_options, made, year_figures, after_reading);
    // The parser has unwound by now; what it found in a part of the file is no result.
    if (file.stopped()) {
        if (year_figures != nullptr) year_figures->reset();
        throw ReadingStopped();
    }
    if (readings != nullptr) *readings = made;
    if (made == 0) return result;
    timed_stage("excerpts", [&] { attach_excerpts(file, result); });
    result.file_sha256 = file.sha256().value_or("");
    note_change(file, result);
    // Figures of a file that changed under the reading may mix two files: none are given.
    if (year_figures != nullptr && file.changes().any()) year_figures->reset();
    return result;
}

}  // namespace veltrona::pipeline
