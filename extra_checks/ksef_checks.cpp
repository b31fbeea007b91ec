/*
 * Judges the KSeF number in an entry's D_12 by its checksum, its NIP check digit, its date, and
 * whether the NIP belongs to the taxpayer or the entry's contractor. The last test reads a table
 * from contractor code to Polish NIP, which note_contractor fills, so contractors have to be noted
 * before the entries that name them. The first three tests do not stop one another, so one number
 * can bring several warnings.
 */
#include "extra_checks/ksef_checks.h"

#include "extra_checks/fields.h"
#include "extra_checks/ksef_number.h"
#include "model/element.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace veltrona::extra_checks::detail {
namespace {

constexpr const char* FIELD_PATH = "Dziennik → D_12";
// The first day KSeF could issue a number.
constexpr Date KSEF_START{2022, 1, 1};

// A contractor's tax number as a bare Polish NIP: the country prefix, spaces and dashes that
// exporters write are left out; empty when what remains is not a valid NIP.
std::string _polish_nip(std::string_view country, std::string_view tax_number, KsefChecks::NipTest valid_nip) {
    // An empty country counts as Polish; any other code ends here, so a foreign number that
    // happens to have ten digits is not taken for a NIP.
    if (!country.empty() && country != "PL") return {};
    if (tax_number.starts_with("PL")) tax_number.remove_prefix(2);
    std::string digits;
    // "PL 123-456-78-90" becomes "1234567890"; other characters stay in and are left to the length
    // and validity tests.
    for (const char c : tax_number)
        if (c != ' ' && c != '-') digits += c;
    return digits.size() == 10 && valid_nip(digits) ? digits : std::string();
}

// Tells a NIP from another identifier, which may hold letters and which the NIP tests pass over.
// Empty text would pass too, but split_ksef_number gives ten characters.
bool _is_nip_shaped(std::string_view identifier) {
    return std::all_of(identifier.begin(), identifier.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "20240230" becomes "2024-02-30": the calendar is not consulted here but by parse_iso_date
// afterwards. Needs the eight digits that split_ksef_number ensures.
std::string _date_text(std::string_view yyyymmdd) {
    return std::string(yyyymmdd.substr(0, 4)) + "-" + std::string(yyyymmdd.substr(4, 2)) + "-" +
           std::string(yyyymmdd.substr(6, 2));
}

}  // namespace

void KsefChecks::note_contractor(model::Element contractor) {
    const auto [code, country, tax_number] = first_children<3>(contractor, {"T_1", "T_2", "T_3"});
    std::string nip = _polish_nip(text_of(country), text_of(tax_number), valid_nip_);
    // A code met again takes the later valid NIP; a later contractor without one leaves the
    // earlier NIP in place.
    if (!nip.empty()) contractor_nips_.insert_or_assign(text_of(code), std::move(nip));
}

void KsefChecks::check(model::Element entry, model::FileResult& result) const {
    // Named copies, not a structured binding: the lambda below captures one of them.
    const auto fields = first_children<3>(entry, {"D_1", "D_3", "D_12"});
    model::Element number_element = fields[0];
    model::Element contractor_element = fields[1];
    model::Element ksef_element = fields[2];
    if (ksef_element == nullptr) return;
    // The identifier, date and checksum of the split number are views into this string, so it has
    // to outlive them.
    const std::string text = text_of(ksef_element);
    const std::optional<KsefNumber> number = split_ksef_number(text);
    if (!number) return;

    // The start of every message, made only when one is written.
    const auto subject = [&] {
        return "Dziennik D_1=" + platform::quoted(text_of(number_element)) +
               ": numer KSeF D_12=" + platform::quoted(text) + " ";
    };
    auto warn = [&](const model::FindingKind& kind, const std::string& message) {
        model::IssueDetails details = at_element(ksef_element);
        details.field_path = FIELD_PATH;
        details.field_value = text;
        result.add(kind, message, std::move(details));
    };

    const std::string expected = expected_ksef_checksum(*number);
    if (number->checksum != expected) {
        warn(model::finding::KSEF_SUMA_KONTROLNA, subject() + "ma sumę kontrolną " + std::string(number->checksum) +
                                                     ", a powinna ona wynosić " + expected +
                                                     " (CRC-8 pierwszych 32 znaków); numer jest przepisany z błędem.");
    }

    const std::string identifier(number->identifier);
    const bool nip_shaped = _is_nip_shaped(identifier);
    // False both for a wrong check digit and for an identifier that is no NIP; either way the
    // ownership test below is skipped.
    const bool nip_valid = nip_shaped && valid_nip_(identifier);
    if (nip_shaped && !nip_valid) {
        warn(model::finding::KSEF_NIEPOPRAWNY_NIP, subject() + "zaczyna się od NIP " + identifier +
                                                      " z błędną cyfrą kontrolną; KSeF nie mógł nadać takiego numeru.");
    }

    const std::string date_text = _date_text(number->date);
    const std::optional<Date> date = platform::parse_iso_date(date_text);
    // The later branches dereference the date, so the failed parse comes first. At most one date
    // warning results, and both bounds are allowed: 2022-01-01 and the creation date itself pass.
    if (!date) {
        warn(model::finding::KSEF_NIEPOPRAWNA_DATA,
             subject() + "zawiera datę " + date_text + ", której nie ma w kalendarzu.");
    } else if (*date < KSEF_START) {
        warn(model::finding::KSEF_NIEPOPRAWNA_DATA,
             subject() + "zawiera datę " + date_text + " sprzed uruchomienia KSeF (" + KSEF_START.to_string() + ").");
    } else if (creation_date_ && *date > *creation_date_) {
        warn(model::finding::KSEF_NIEPOPRAWNA_DATA, subject() + "zawiera datę " + date_text +
                                                       " późniejszą niż DataWytworzeniaJPK (" +
                                                       creation_date_->to_string() + ").");
    }

    // A sales invoice carries the taxpayer's NIP, a purchase invoice the seller's, who is
    // the entry's contractor; judged only when both NIPs are known and valid.
    if (!nip_valid || subject_nip_.empty() || !valid_nip_(subject_nip_) || identifier == subject_nip_ ||
        contractor_element == nullptr)
        return;
    const std::string contractor_code = text_of(contractor_element);
    const auto contractor = contractor_nips_.find(contractor_code);
    // Without a stored NIP for this contractor there is nothing to compare with, so no warning is
    // given.
    if (contractor == contractor_nips_.end() || contractor->second == identifier) return;
    warn(model::finding::KSEF_NIP_INNEGO_PODMIOTU,
         "Informacyjnie: " + subject() + "zaczyna się od NIP " + identifier + ", który nie jest NIP-em podatnika (" +
             subject_nip_ + ") ani kontrahenta D_3=" + platform::quoted(contractor_code) + " (" + contractor->second +
             "). Faktura sprzedaży nosi NIP podatnika, faktura zakupu NIP sprzedawcy; sprawdź, czy numer dotyczy "
             "tego zapisu.");
}

}  // namespace veltrona::extra_checks::detail
