/*
 * Builds a complete local schema set in a staging folder and swaps it in for the cache. Starting
 * from the main address, each file is fetched, parsed and checked, its references are pointed at
 * local copies, and the original bytes and the rewritten text are written before the files it
 * refers to are handled the same way. The map of addresses already taken ends cycles, enforces the
 * file limit and fixes where each copy lives. The manifest is written and the folder installed
 * only after the whole set compiles, so an earlier failure leaves the cached files alone.
 */
#include "schema_setup/schema_download.h"

#include "model/constants.h"
#include "model/element.h"
#include "model/result.h"
#include "platform/errors.h"
#include "platform/local_time.h"
#include "platform/sha256_stream.h"
#include "platform/text.h"
#include "platform/unique_fd.h"
#include "platform/url.h"
#include "platform/utf8_path.h"
#include "platform/xml.h"
#include "schema_setup/schema_address.h"
#include "schema_setup/schema_install.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <map>
#include <vector>

namespace veltrona::schema_setup {
namespace {

// The namespace is tested first so that an element merely called include in another vocabulary is
// left alone.
bool is_reference(const xmlNode* element) {
    if (model::namespace_uri(element) != model::SCHEMA_NS) return false;
    auto name = model::localname(element);
    return name == "import" || name == "include" || name == "redefine" || name == "override";
}

// Copies the value out, since libxml2 hands over memory that must be released with xmlFree. A
// missing and an empty attribute both come back as an empty string.
std::string attribute(const xmlNode* element, const char* name) {
    xmlChar* value = xmlGetNoNsProp(element, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

std::string first_error_text(const platform::XmlParseOutcome& parsed) {
    if (parsed.errors.empty()) return parsed.failure;
    const auto& error = parsed.errors.front();
    return error.message + ", line " + std::to_string(error.line) + ", column " + std::to_string(error.column);
}

struct BufferFree {
    void operator()(xmlBuffer* buffer) const noexcept { xmlBufferFree(buffer); }
};

// The root element alone, in UTF-8, after an XML declaration.
std::string serialised_root(xmlDoc* document, xmlNode* root) {
    std::unique_ptr<xmlBuffer, BufferFree> buffer(xmlBufferCreate());
    // A null buffer or a negative result from xmlNodeDump is a failure. The two zeros are level
    // and format, so no indentation is added to the text.
    if (!buffer || xmlNodeDump(buffer.get(), document, root, 0, 0) < 0) {
        throw std::runtime_error("Nie mozna zapisac schematu w pamieci.");
    }
    return "<?xml version='1.0' encoding='UTF-8'?>\n" +
           std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                       static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}

// "2025-03-01T13:15:03.027415+00:00"; the fraction is left out when it is zero.
std::string utc_timestamp() {
    auto now = std::chrono::system_clock::now();
    // Flooring to whole seconds leaves a remainder of 0 to 999999 microseconds. A remainder of
    // 27415 is printed as .027415; without the zero padding it would read as .27415, a different
    // time.
    auto seconds = std::chrono::floor<std::chrono::seconds>(now);
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - seconds).count();
    std::time_t time = std::chrono::system_clock::to_time_t(seconds);
    const std::tm parts = platform::utc_calendar(time);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    std::string stamp = text;
    if (micros != 0) {
        char fraction[24];
        std::snprintf(fraction, sizeof fraction, ".%06lld", static_cast<long long>(micros));
        stamp += fraction;
    }
    return stamp + "+00:00";
}

// One download: the addresses taken so far and the manifest entries, in order.
class SchemaSetDownload {
public:
    SchemaSetDownload(const std::filesystem::path& staging, const SchemaFetch& fetch, const SchemaProgress& progress)
        : staging_(staging), fetch_(fetch), progress_(progress) {}

    void process(const std::string& address, const std::filesystem::path& target);
    const model::Json& files() const { return files_; }

private:
    struct Reference {
        std::string address;
        std::filesystem::path target;
    };

    std::string fetched_bytes(const std::string& url);
    std::vector<Reference> rewrite_references(xmlNode* root, const std::string& url,
                                              const std::filesystem::path& target);

    // Every address has one local copy: "deps/{h}.xsd", except that the main file stays
    // "main.xsd" also for files that refer back to it.
    std::filesystem::path local_copy_of(const std::string& address) const {
        auto known = taken_.find(address);
        return known != taken_.end() ? known->second
                                     : staging_ / "deps" / platform::path_of_utf8(local_file_name(address));
    }

    // These are references, not copies: the staging path and both functions must outlive this
    // object.
    const std::filesystem::path& staging_;
    const SchemaFetch& fetch_;
    const SchemaProgress& progress_;
    std::map<std::string, std::filesystem::path> taken_;  // address -> its local copy
    model::Json files_ = model::Json::array();
};

std::string SchemaSetDownload::fetched_bytes(const std::string& url) {
    try {
        return fetch_(url);
    } catch (const SchemaSetupError&) {
        // This error already carries a finished message, so it passes on without being wrapped a
        // second time.
        throw;
    } catch (const std::exception& failure) {
        throw SchemaSetupError("Nie mozna pobrac XSD: " + url + "\n" + failure.what());
    }
}

// Edits the parsed tree in place and returns what to process next; nothing is fetched here. A
// reference can name a file that does not exist yet, because its local name follows from the
// address or from an entry already in taken_.
std::vector<SchemaSetDownload::Reference> SchemaSetDownload::rewrite_references(
    xmlNode* root, const std::string& url, const std::filesystem::path& target) {
    std::vector<Reference> references;
    model::for_each_element(root, [&](const xmlNode* element) {
        if (!is_reference(element)) return;
        std::string location = attribute(element, "schemaLocation");
        if (location.empty()) return;  // an import of a namespace only
        // A relative location resolves against the file that holds it, not against the main file.
        // Normalising yields the same key that process looks up in taken_.
        std::string address = safe_https(platform::resolve_reference(url, location));
        // Only a direct self-reference is refused; a longer cycle, A to B to A, is allowed and
        // ends at the taken_ lookup.
        if (address == url) throw SchemaSetupError("Schemat XSD importuje sam siebie.");
        auto local = local_copy_of(address);
        // The path is relative to the file being rewritten: main.xsd refers to deps/x.xsd, while a
        // file in deps refers to its neighbour as x.xsd and to the main file as ../main.xsd.
        auto relative = platform::generic_utf8_of(local.lexically_relative(target.parent_path()));
        // The visitor receives const nodes, but the root was passed in as mutable, so the cast
        // only restores the access this method already has.
        xmlSetProp(const_cast<xmlNode*>(element), reinterpret_cast<const xmlChar*>("schemaLocation"),
                   reinterpret_cast<const xmlChar*>(relative.c_str()));
        references.push_back({std::move(address), std::move(local)});
    });
    return references;
}

void SchemaSetDownload::process(const std::string& address, const std::filesystem::path& target) {
    const std::string url = safe_https(address);
    if (taken_.contains(url)) return;  // its local copy exists or is being written
    // The main file counts too, and the test comes before the insertion, so exactly
    // MAX_SCHEMA_FILES addresses fit.
    if (taken_.size() >= model::MAX_SCHEMA_FILES) throw SchemaSetupError("Zbyt wiele zaleznosci XSD (limit 30).");
    // Recorded before fetching, so that files further down which refer back find this address
    // taken. It also makes size() the running number of this file in the progress message, 1 for
    // the main file.
    taken_.emplace(url, target);
    if (progress_) progress_("Pobieranie schematu " + std::to_string(taken_.size()) + ": " + host_part(url));

    const std::string bytes = fetched_bytes(url);
    // Tested here as well because the fetch function is supplied from outside and may set no
    // limit, as the bundled one does not.
    if (bytes.size() > model::MAX_XSD_BYTES) throw SchemaSetupError("Pobrany schemat jest zbyt duzy.");
    auto parsed = platform::parse_xml_memory(bytes, url);
    if (!parsed.document) {
        throw SchemaSetupError("Pobrany plik nie jest prawidlowym XML/XSD: " + url + ": " + first_error_text(parsed));
    }
    xmlNode* root = xmlDocGetRootElement(parsed.document.get());
    // Well-formed XML of another kind parses too, so both the name and the namespace of the root
    // are required.
    if (root == nullptr || model::localname(root) != "schema" || model::namespace_uri(root) != model::SCHEMA_NS) {
        throw SchemaSetupError("Pobrany dokument nie jest schematem XSD: " + url);
    }
    if (platform::has_dtd(parsed.document.get())) throw SchemaSetupError("Schemat z DTD jest niedozwolony.");

    // Must come before serialising, because the local copy is written from the changed tree; bytes
    // stays as fetched for the originals folder and its hash.
    auto references = rewrite_references(root, url, target);
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::create_directories(staging_ / "originals");
    // The original is named by the hash of its address even for the main file, whose rewritten
    // copy is main.xsd.
    platform::write_whole_file(staging_ / "originals" / platform::path_of_utf8(local_file_name(url)), bytes);
    const std::string local_copy = serialised_root(parsed.document.get(), root);
    platform::write_whole_file(target, local_copy);
    files_.push_back(model::Json{{"url", url},
                          {"sha256_original", platform::sha256_hex(bytes)},
                          {"sha256_local_copy", platform::sha256_hex(local_copy)},
                          {"path", platform::generic_utf8_of(target.lexically_relative(staging_))}});

    // Recursion starts once this file is written and recorded, so the manifest lists a file before
    // those first reached through it. Two references to one address cause a single fetch, the
    // second call returning at once.
    for (const auto& reference : references) process(reference.address, reference.target);
}

}  // namespace

std::filesystem::path download_official_schema(const SchemaProgress& progress,
                                               const std::filesystem::path& destination, const SchemaFetch& fetch,
                                               std::string_view origin) {
    // The cache is the folder that holds the destination, not the destination itself. Making the
    // path absolute gives even a bare file name a parent folder; the caller still gets the path
    // back as it was given.
    const auto cache = std::filesystem::absolute(destination).parent_path();
    // A cache folder that cannot be made or written (a file in its place, no rights, a full
    // disk) is named with the cause, like every other reason the schema is not there.
    auto folder_failure = [&](const std::system_error& failure, const std::filesystem::path& path) {
        return SchemaFolderError("Nie mozna zapisac schematu w folderze " + platform::quoted(platform::utf8_of(cache)) +
                                 ": " +
                                platform::os_error_text(failure.code().value(), path.empty() ? cache : path));
    };
    try {
        // Created before anything is fetched, so an unusable place fails without a download.
        std::filesystem::create_directories(cache);
        const SchemaFetch fetch_file = fetch ? fetch : https_schema_fetch();

        // Declared outside the download object, which keeps a reference to its path, and removed
        // when the block is left, by an exception too.
        StagingFolder staging(cache.parent_path());
        SchemaSetDownload download(staging.path(), fetch_file, progress);
        download.process(std::string(model::OFFICIAL_XSD), staging.path() / "main.xsd");
        compile_schema(staging.path() / "main.xsd");

        model::Json manifest = {{"source", model::OFFICIAL_PAGE},
                         {"version", model::SCHEMA_VERSION},
                         {"downloaded_at_utc", utc_timestamp()},
                         {"origin", origin},
                         {"files", download.files()}};
        platform::write_whole_file(staging.path() / "manifest.json", manifest.dump(2));
        install_schema_folder(staging.path(), cache);
    } catch (const std::filesystem::filesystem_error& failure) {
        throw folder_failure(failure, failure.path1());
    } catch (const std::system_error& failure) {
        throw folder_failure(failure, {});
    }

    if (progress) progress("Schemat pobrany i sprawdzony. Walidacja wykonywana lokalnie.");
    return destination;
}

}  // namespace veltrona::schema_setup
