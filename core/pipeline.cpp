/*
 * Runs the whole validation of one XML file and gathers everything in one FileResult.
 * validate_file goes through size, schema, parsing, the DTD test, the root element and XSD
 * validation, and then the business, accounting and extra checks. A failure up to the DTD test
 * ends the run early with the findings so far, whereas a wrong root or an XSD error does not stop
 * the later checks. Those last three run under guarded, so a standard exception in one of them
 * does not prevent the next.
 */
#include "core/pipeline.h"

#include "accounting/audit.h"
#include "core/business_checks.h"
#include "core/constants.h"
#include "core/element.h"
#include "core/schema.h"
#include "core/stage_timer.h"
#include "core/xsd_messages.h"
#include "extra_checks/extra_checks.h"
#include "platform/errors.h"
#include "platform/sha256.h"
#include "platform/text.h"

#include <sys/stat.h>

#include <cerrno>
#include <exception>
#include <system_error>

namespace veltrona::core {
namespace {

// Added as a warning when no XSD path is given, so that a result without schema errors is not
// mistaken for confirmed conformity.
constexpr const char* kWithoutXsd =
    "Nie wykonano kontroli zgodnosci z XSD. Wyniki obejmuja wylacznie skladnie XML i kontrole ksiegowe; "
    "plik NIE JEST potwierdzony jako zgodny ze struktura MF.";

// Reads the size; false (with the finding added) when the file's properties cannot be read.
bool read_size(const std::filesystem::path& path, FileResult& result) {
    // stat is called directly so that errno is at hand for the message.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        result.add(LEVEL_ERROR, "PLIK", "BRAK_PLIKU",
                   "Nie mozna odczytac pliku XML: " + platform::os_error_text(errno, path));
        return false;
    }
    result.size_bytes = static_cast<std::uint64_t>(info.st_size);
    return true;
}

// Hashes the schema and compiles it when the caller has none; false when that fails.
bool prepare_schema(const std::filesystem::path& xsd_path, const platform::CompiledSchema* given,
                    std::optional<platform::CompiledSchema>& compiled, FileResult& result) {
    try {
        // The hash is taken even when the caller supplies a compiled schema, since the result
        // records it either way. An unreadable file therefore fails here before any compilation.
        result.schema_sha256 = platform::sha256_file(xsd_path);
        if (given == nullptr) compiled.emplace(compile_schema(xsd_path));
        return true;
    } catch (const std::system_error& error) {
        // A system error carries a code that can be turned into text together with the path, while
        // SchemaSetupError brings its own message. Other exception types pass on to the caller.
        result.add(LEVEL_ERROR, "SCHEMAT", "BRAK_SCHEMATU", platform::os_error_text(error.code().value(), xsd_path));
    } catch (const SchemaSetupError& error) {
        result.add(LEVEL_ERROR, "SCHEMAT", "BRAK_SCHEMATU", error.what());
    }
    return false;
}

void report_parse_failure(const platform::XmlParseOutcome& parsed, FileResult& result) {
    // Without single entries the general failure text is the only explanation left, and it has no
    // position to report.
    if (parsed.errors.empty()) {
        result.add(LEVEL_ERROR, "XML", "NIEPOPRAWNY_XML", parsed.failure);
        return;
    }
    for (const auto& entry : parsed.errors) {
        result.add(LEVEL_ERROR, "XML", "NIEPOPRAWNY_XML", entry.message,
                   {.line = entry.line, .column = entry.column, .path = entry.path});
    }
}

// Name and namespace are tested independently, so one root can give two findings. Neither stops
// the run.
void check_root(const xmlNode* root, FileResult& result) {
    long line = platform::node_line(root);
    if (localname(root) != "JPK") {
        result.add(LEVEL_ERROR, "STRUKTURA", "NIE_JPK_KR_PD",
                   "Oczekiwano elementu glownego JPK, znaleziono: " + std::string(localname(root)) + ".",
                   {.line = line});
    }
    if (namespace_uri(root) != EXPECTED_NAMESPACE) {
        result.add(LEVEL_ERROR, "STRUKTURA", "NIEZGODNY_NAMESPACE",
                   "Niewlasciwa przestrzen nazw. Odczytano: " + platform::quoted(namespace_uri(root)) +
                       "; oczekiwano: " + platform::quoted(EXPECTED_NAMESPACE) + ".",
                   {.line = line});
    }
}

void add_schema_finding(const platform::XmlError& entry, xmlDoc& document, FileResult& result) {
    // The element is looked up once and shared by the message, account, path and value, so that
    // all of them describe the same place.
    const xmlNode* element = _xsd_element(&document, entry);
    auto [account_number, account_name] = _xsd_account_identity(element);
    std::optional<std::string> value = _xsd_invalid_value(entry, element);
    result.add(LEVEL_ERROR, "XSD", "NIEZGODNE_Z_XSD", friendly_xsd_error(entry, &document, element),
               {.line = entry.line,
                .column = entry.column,
                .path = entry.path,
                .technical = entry.message,
                .account_number = std::move(account_number),
                .account_name = std::move(account_name),
                .field_path = _xsd_readable_path(entry, element),
                .field_value = value ? std::optional(_xsd_display_value(*value, 300)) : std::nullopt});
}

// Reads the outcome as negative for a failure inside the validator, zero for a valid document and
// positive for an invalid one.
void validate_against_schema(const platform::CompiledSchema& schema, xmlDoc& document, FileResult& result) {
    auto validation = schema.validate(document);
    if (validation.outcome < 0) {
        // A validator that broke down has confirmed nothing, so the file counts as not valid. Its
        // messages are joined into one finding instead of being reported as faults of the file.
        result.xsd_valid = false;
        std::string text = "Walidator XSD zakonczyl prace bledem wewnetrznym.";
        for (const auto& entry : validation.errors) text += " " + entry.message;
        result.add(LEVEL_ERROR, "XSD", "BŁĄD_WALIDACJI", text);
        return;
    }
    result.xsd_valid = validation.outcome == 0;
    if (validation.outcome == 0) return;
    // An invalid document must leave at least one finding, even when the validator gave no reason.
    if (validation.errors.empty()) {
        result.add(LEVEL_ERROR, "XSD", "NIEZGODNE_Z_XSD",
                   "Plik nie jest zgodny ze schematem XSD (brak opisu biblioteki walidacyjnej).");
        return;
    }
    for (const auto& entry : validation.errors) add_schema_finding(entry, document, result);
}

// Runs one later stage; an error inside it becomes one warning and the run goes on.
template <class Stage>
void guarded(FileResult& result, const char* area, const char* code, const char* prefix, Stage&& stage) {
    try {
        // Findings that the stage added before it threw stay in the result. Only types derived
        // from std::exception are caught here.
        stage();
    } catch (const std::exception& error) {
        result.add(LEVEL_WARNING, area, code,
                   std::string(prefix) + platform::exception_type_name(error) + ": " + error.what());
    }
}

}  // namespace

// Uses the error_code overloads, so file system errors select a fallback instead of throwing. In
// the last one the path is only tidied as text: "/a/b/../c.xml" becomes "/a/c.xml" without looking
// at symbolic links.
std::filesystem::path resolved_path(const std::filesystem::path& path) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    if (error) absolute = path;
    auto canonical = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : canonical;
}

FileResult validate_file(const std::filesystem::path& xml_path,
                         const std::optional<std::filesystem::path>& xsd_path,
                         const platform::CompiledSchema* schema,
                         const accounting::AccountingOptions* accounting_options) {
    FileResult result(resolved_path(xml_path).string(), xsd_path ? resolved_path(*xsd_path).string() : "");
    // Comes first because nothing else is worth starting when the file's properties cannot be
    // read.
    if (!timed_stage("size", [&] { return read_size(xml_path, result); })) return result;

    // Owns the schema compiled here, and `active` may point into it, so it must outlive the
    // validation below.
    std::optional<platform::CompiledSchema> compiled;
    if (!xsd_path) {
        result.add(LEVEL_WARNING, "SCHEMAT", "BEZ_XSD", kWithoutXsd);
    } else if (!timed_stage("schema", [&] { return prepare_schema(*xsd_path, schema, compiled, result); })) {
        return result;
    }
    // The caller's schema takes precedence; otherwise the one just compiled is used, or null when
    // there is no path.
    const platform::CompiledSchema* active = schema != nullptr ? schema : (compiled ? &*compiled : nullptr);

    // `parsed` keeps the tree that `document` and `root` refer to, so it has to live until the
    // last stage.
    auto parsed = timed_stage("parse", [&] { return platform::parse_xml_file(xml_path); });
    if (!parsed.document) {
        report_parse_failure(parsed, result);
        result.xsd_valid = false;
        return result;
    }
    xmlDoc& document = *parsed.document;
    // Has to come before any stage that walks the content. The file then counts as invalid XML for
    // the result, because xml_valid is set only after this test.
    if (timed_stage("dtd", [&] { return platform::has_dtd(&document); })) {
        result.add(LEVEL_ERROR, "XML", "NIEDOZWOLONE_DTD",
                   "Plik zawiera DTD; ze wzgledow bezpieczenstwa jego analiza zostala wstrzymana.");
        result.xsd_valid = false;
        return result;
    }
    result.xml_valid = true;

    const xmlNode* root = xmlDocGetRootElement(&document);
    timed_stage("root", [&] { check_root(root, result); });
    // Both conditions matter: a compiled schema passed without a path is not applied, in line with
    // the BEZ_XSD warning. xsd_valid is then left as it was.
    if (xsd_path && active != nullptr) {
        timed_stage("xsd", [&] { validate_against_schema(*active, document, result); });
    }

    // The timer lives inside the lambda, so it is destroyed when the stage ends, also by an
    // exception and before guarded handles it.
    guarded(result, "SPÓJNOŚĆ", "NIEPELNA_KONTROLA", "Nie udalo sie dokonczyc kontroli danych: ",
            [&] { StageTimer timer("business"); _check_business(root, result); });
    guarded(result, "KONTROLA KSIEGOWA", "NIEPELNA_KONTROLA_KSIEGOWA", "Nie ukonczono audytu ksiegowego: ",
            [&] { StageTimer timer("audit"); accounting::run_accounting_audit(root, result, accounting_options); });
    guarded(result, "KONTROLE DODATKOWE", "NIEPELNA_KONTROLA_DODATKOWA", "Nie ukonczono kontroli dodatkowych: ",
            [&] { StageTimer timer("extra"); extra_checks::check_extra_xml(root, result, _valid_polish_nip); });
    return result;
}

}  // namespace veltrona::core
