/*
 * Streams one JPK file through a record handler and sorts what it finds into a FileSide. Accounts,
 * header facts and the Ctrl and RPD totals stay in memory, while journal entries and contractors
 * are encoded and added to two spills under keys ending in the record's place. Both spills are
 * finished before the side is returned, and the key helpers at the end take those keys apart
 * again, so key layout and helpers must change together.
 */
#include "compare/file_side.h"

#include "model/element.h"
#include "platform/utf8_path.h"
#include "platform/xml_stream.h"

#include <cstdint>

namespace veltrona::compare {
namespace {

// Most significant byte first, so comparing bytes gives the same order as comparing numbers: 258
// becomes six zero bytes, then 01 02.
std::string place_key(std::uint64_t place) {
    std::string bytes(8, '\0');
    for (int i = 7; i >= 0; --i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(place & 0xFF);
        place >>= 8;
    }
    return bytes;
}

class SideReader : public platform::XmlRecordHandler {
public:
    explicit SideReader(FileSide& side) : side_(side) {}

    void root(model::Element) override {}
    bool is_container(model::Element element) override { return model::name_is(element, "ZOiS"); }
    void record(model::Element record) override {
        const std::string_view name = model::localname(record);
        if (name == "Dziennik") {
            RecordFields fields = record_fields(record, "KontoZapis");
            std::string key = model::child_text(record, "D_2");
            key += '\0';
            key += model::child_text(record, "D_1");
            key += '\0';
            // The place makes the key unique, as the spill requires, even when journal and number
            // repeat. Entries and contractors share the counter, so places may have gaps within
            // one kind but still rise in file order.
            key += place_key(place_++);
            side_.entries.add(std::move(key), encode(fields));
        } else if (name == "Kontrahent") {
            std::string key = model::child_text(record, "T_1");
            key += '\0';
            key += place_key(place_++);
            side_.contractors.add(std::move(key), encode(record_fields(record)));
        } else if (model::is_chart_account_name(name)) {
            // try_emplace leaves an existing account alone, so a repeated S_1 keeps its first
            // record.
            side_.accounts.try_emplace(model::child_text(record, "S_1"), record_fields(record));
        } else if (name == "Naglowek" && !header_seen_) {
            header_seen_ = true;
            model::ComparedFile& facts = side_.facts;
            facts.purpose = model::child_text(record, "CelZlozenia");
            facts.created = model::child_text(record, "DataWytworzeniaJPK");
            facts.period_from = model::child_text(record, "DataOd");
            facts.period_to = model::child_text(record, "DataDo");
            facts.year_from = model::child_text(record, "RokDataOd");
            facts.year_to = model::child_text(record, "RokDataDo");
        } else if (name == "Podmiot1" && !subject_seen_) {
            subject_seen_ = true;
            side_.facts.nip = model::child_text(model::child_element(record, "IdentyfikatorPodmiotu"), "NIP");
        } else if (name == "Ctrl" && side_.control.empty()) {
            side_.control = record_fields(record).fields;
        } else if (name == "RPD" && side_.rpd.empty()) {
            side_.rpd = record_fields(record).fields;
        }
    }
    void schema_error(platform::XmlError, const xmlNode*) override {}
    bool wants_validation() override { return false; }
    void end() override {}

private:
    FileSide& side_;
    std::uint64_t place_ = 0;
    bool header_seen_ = false;
    bool subject_seen_ = false;
};

}  // namespace

FileSide read_file_side(const std::filesystem::path& path, std::size_t budget_bytes) {
    FileSide side{.facts = {.path = platform::utf8_of(path)},
                  .entries = SortedSpill(budget_bytes / 2),
                  .contractors = SortedSpill(budget_bytes / 2)};
    SideReader reader(side);
    const platform::XmlStreamOutcome outcome = platform::stream_xml_file(path, nullptr, reader);
    if (!outcome.well_formed || outcome.has_dtd) {
        // A DTD is named first, even if parsing also failed; then come the parser's failure, its
        // first error and a general text.
        std::string why = outcome.has_dtd ? "zawiera deklarację DTD" : outcome.failure;
        if (why.empty() && !outcome.errors.empty()) why = outcome.errors.front().message;
        if (why.empty()) why = "dokument nie jest poprawnie zbudowany";
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        side.unreadable = why;
    }
    side.entries.finish();
    side.contractors.finish();
    return side;
}

// Cuts only the 8 place bytes; the NUL before them stays. Shorter keys come back whole.
std::string identity_of(const std::string& key) { return key.size() >= 8 ? key.substr(0, key.size() - 8) : key; }

// With the trailing NUL gone, a contractor key is plain T_1, while "SPRZ", NUL, "1" still has its
// separator and becomes "SPRZ / 1".
std::string readable_key(const std::string& key) {
    std::string identity = identity_of(key);
    if (!identity.empty() && identity.back() == '\0') identity.pop_back();
    const std::size_t separator = identity.find('\0');
    if (separator == std::string::npos) return identity;
    return identity.substr(0, separator) + " / " + identity.substr(separator + 1);
}

}  // namespace veltrona::compare
