/*
 * Checks journal entries one at a time and gathers what can be judged only across entries. For
 * each entry, check collects its fields and postings in one pass, then tests the number, the dates
 * and the postings in that order. Number bearers, journal names and numbering notes persist
 * between calls, so entries have to arrive in document order for "earlier" to hold in the
 * messages. The posting containers are working storage, cleared again for each entry.
 */
#include "extra_checks/journal.h"

#include "extra_checks/fields.h"
#include "model/element.h"
#include "platform/text.h"
#include "platform/xml.h"

#include <array>
#include <string_view>
#include <utility>

namespace veltrona::extra_checks::detail {

namespace {

// date stays empty when raw is blank or unreadable, and later comparisons skip such a field.
struct DateField {
    const char* key;
    std::string raw;
    std::optional<Date> date;
};

// Reads D_6, D_7 and D_8; each non-empty one that is not a strict date is an error.
// Then dates after the booking date D_8, and a booking date after the file's creation.
void _check_dates(const std::array<model::Element, 3>& elements, std::string_view number, long line,
                  const std::optional<Date>& creation_date, model::FileResult& result) {
    std::array<DateField, 3> fields{DateField{"D_6", text_of(elements[0]), std::nullopt},
                                    DateField{"D_7", text_of(elements[1]), std::nullopt},
                                    DateField{"D_8", text_of(elements[2]), std::nullopt}};
    for (DateField& field : fields) {
        if (field.raw.empty()) continue;
        // raw is already trimmed, so white space around a date does not make it fail the strict
        // parser.
        field.date = parse_date(field.raw);
        if (field.date) continue;
        model::IssueDetails details = at_line(line);
        details.field_path = std::string("Dziennik → ") + field.key;
        details.field_value = field.raw;
        result.add(model::finding::NIEPOPRAWNA_DATA_DZIENNIKA,
                   "Dziennik D_1=" + platform::quoted(number) + ": " + field.key + "=" + platform::quoted(field.raw) +
                       " nie jest poprawna data RRRR-MM-DD.",
                   std::move(details));
    }

    const std::optional<Date>& booking = fields[2].date;
    if (!booking) return;
    for (const DateField* field : {&fields[0], &fields[1]}) {
        // Equal dates are in order; D_6=2024-03-05 with D_8=2024-03-04 is reported, and D_7 is
        // judged separately.
        if (!field->date || *field->date <= *booking) continue;
        result.add(model::finding::NIETYPOWA_KOLEJNOSC_DAT,
                   "Dziennik D_1=" + platform::quoted(number) + ": " + field->key + "=" + field->date->to_string() +
                       " jest pozniejsza niz D_8=" + booking->to_string() +
                       ". Moze to wynikac ze sposobu dokumentowania operacji; wymaga wyjasnienia.",
                   at_line(line));
    }
    // A booking on the day of creation passes, and an unknown creation date switches the test off.
    if (creation_date && *booking > *creation_date) {
        result.add(model::finding::ZAPIS_PO_WYTWORZENIU_JPK,
                   "Dziennik D_1=" + platform::quoted(number) + ": D_8=" + booking->to_string() +
                       " jest pozniejsza niz DataWytworzeniaJPK (" + creation_date->to_string() + ").",
                   at_line(line));
    }
}

}  // namespace

void JournalChecks::check(model::Element entry, model::FileResult& result) {
    // Counted before the number is tested, so the message for a missing D_1 can name the entry by
    // its position.
    ++entries_;
    const long line = entry.line();

    // One pass over the entry's children: its fields and its postings.
    std::array<model::Element, 5> fields{};
    constexpr std::array<std::string_view, 5> FIELD_NAMES{"D_1", "D_2", "D_6", "D_7", "D_8"};
    entry_postings_.clear();
    for (model::Element child = entry.first_child(); child; child = child.next_sibling()) {
        const std::string_view name = model::localname(child);
        if (name == "KontoZapis") {
            entry_postings_.push_back(child);
            continue;
        }
        for (std::size_t i = 0; i < FIELD_NAMES.size(); ++i) {
            // The first child of a name wins; a repeated field is ignored.
            if (fields[i] == nullptr && name == FIELD_NAMES[i]) fields[i] = child;
        }
    }

    const std::string_view number = model::trimmed_view(fields[0]);
    const std::string_view journal = model::trimmed_view(fields[1]);
    check_number(number, journal, line, result);
    numbering_.note(journal, number, line);
    // The quoted number goes into messages only, made when one is written.
    _check_dates({fields[2], fields[3], fields[4]}, number, line, creation_date_, result);
    check_postings(number, result);
    if (entry_postings_.empty()) {
        result.add(model::finding::PUSTY_DZIENNIK,
                   "Dziennik D_1=" + platform::quoted(number) + " nie zawiera ani jednego KontoZapis.", at_line(line));
    }
}

// A missing number, or a number that an earlier entry of another journal bore first.
// A repeat within the same journal is not judged here.
void JournalChecks::check_number(std::string_view number, std::string_view journal, long line,
                                 model::FileResult& result) {
    if (number.empty()) {
        result.add(model::finding::BRAK_D1, "Dziennik nr " + std::to_string(entries_) + ": brak numeru zapisu D_1.",
                   at_line(line));
        return;
    }
    // Journals are compared by a small index, so first_bearer_ need not hold the name; the message
    // looks it up in journal_names_.
    const std::uint32_t journal_index = journal_id(journal);
    // try_emplace leaves an existing bearer alone, so the reference stays the first one: if number
    // 7 occurs in journals A, B and C in turn, B and C are both reported against A.
    const auto [first, inserted] = first_bearer_.try_emplace(number, FirstBearer{journal_index, line});
    if (inserted || first.journal == journal_index) return;
    result.add(model::finding::POWTORZONY_D1_MIEDZY_DZIENNIKAMI,
               "D_1=" + platform::quoted(number) +
                   " wystepuje w D_2=" + platform::quoted(journal_names_[first.journal]) +
                   " i D_2=" + platform::quoted(journal) + ". Wczesniejszy zapis w wierszu " +
                   std::to_string(first.line) + ". Sprawdz zasady numeracji dziennikow czastkowych.",
               at_line(line));
}

std::uint32_t JournalChecks::journal_id(std::string_view journal) {
    // Neighbouring entries mostly share their journal.
    if (last_journal_ < journal_names_.size() && journal_names_[last_journal_] == journal) return last_journal_;
    const auto next = static_cast<std::uint32_t>(journal_names_.size());
    const auto [it, inserted] = journal_ids_.try_emplace(std::string(journal), next);
    // The index handed out is the position in journal_names_, so the two containers have to grow
    // together.
    if (inserted) journal_names_.emplace_back(journal);
    return last_journal_ = it->second;
}

// The postings of the current entry: identifiers (Z_1) missing or repeated within the
// entry, and amounts given on both sides or on neither.
void JournalChecks::check_postings(std::string_view number, model::FileResult& result) {
    // Identifiers have to be unique only within one entry, so both containers start empty;
    // note_posting_id also relies on this to know when to fill the map.
    posting_ids_.clear();
    posting_line_by_id_.clear();
    for (model::Element posting : entry_postings_) {
        ++postings_;
        const long line = posting.line();
        const auto [id_element, account_element, debit_element, credit_element] =
            first_children<4>(posting, {"Z_1", "Z_3", "Z_4", "Z_7"});
        const std::string_view id = model::trimmed_view(id_element);
        if (id.empty()) {
            result.add(model::finding::BRAK_Z1,
                       "Dziennik D_1=" + platform::quoted(number) + ": KontoZapis nie ma identyfikatora Z_1.",
                       at_line(line));
        } else if (const std::optional<long> first = note_posting_id(id, line)) {
            result.add(model::finding::POWTORZONY_Z1_W_DZIENNIKU,
                       "Dziennik D_1=" + platform::quoted(number) + ": powtorzony Z_1=" + platform::quoted(id) +
                           " w tym samym dzienniku. Poprzednio w wierszu " + std::to_string(*first) + ".",
                       at_line(line));
        }
        // Presence of the elements counts here, not their text. Two empty elements therefore give
        // this finding and also the one for a missing amount below.
        if (debit_element != nullptr && credit_element != nullptr) {
            result.add(model::finding::OBA_POLA_WN_MA,
                       "Zapis Z_1=" + platform::quoted(id) +
                           " (konto Z_3=" + platform::quoted(text_of(account_element)) +
                           ") zawiera jednoczesnie Z_4 (Wn) i Z_7 (Ma). Sprawdz dopuszczalnosc.",
                       at_line(line));
        }
        if (model::trimmed_view(debit_element).empty() && model::trimmed_view(credit_element).empty()) {
            result.add(model::finding::BRAK_KWOTY_ZAPISU,
                       "Zapis Z_1=" + platform::quoted(id) + ": brak kwoty Wn (Z_4) i Ma (Z_7).", at_line(line));
        }
    }
}

std::optional<long> JournalChecks::note_posting_id(std::string_view id, long line) {
    constexpr std::size_t FEW_POSTINGS = 16;
    // Up to 16 different identifiers are kept in a list and searched one by one, which spares
    // small entries the map.
    if (posting_ids_.size() < FEW_POSTINGS) {
        for (const auto& [seen, first_line] : posting_ids_) {
            if (seen == id) return first_line;
        }
        posting_ids_.emplace_back(id, line);
        return std::nullopt;
    }
    // The list stops growing at 16, so this copy is made once per entry, on the first identifier
    // looked up after that. Without it, the seventeenth posting could repeat one of the first 16
    // unnoticed.
    if (posting_line_by_id_.empty()) posting_line_by_id_.insert(posting_ids_.begin(), posting_ids_.end());
    const auto [first, inserted] = posting_line_by_id_.try_emplace(id, line);
    return inserted ? std::nullopt : std::optional<long>(first->second);
}

}  // namespace veltrona::extra_checks::detail
