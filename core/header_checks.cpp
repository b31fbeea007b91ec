/*
 * Copies the header and taxpayer fields of a parsed document into the result, then judges the
 * three date ranges among them. extract_header has to run first, because check_periods reads
 * result.header and returns without a finding when it is unset. Each pair of fields goes through
 * _compare, which reports format and completeness problems and yields a period only when both
 * dates are real. The later comparisons work on the periods that came out, so an unreadable range
 * drops out of them while the remaining pair is still compared.
 */
#include "core/header_checks.h"

#include "model/element.h"
#include "platform/calendar.h"
#include "platform/text.h"

#include <libxml/xmlmemory.h>

#include <array>
#include <compare>
#include <cstdio>
#include <memory>
#include <string>

namespace veltrona::core {

namespace {


using Date = platform::CalendarDate;

// Both ends belong to the period. first may lie after last, since _compare hands on an inverted
// range after reporting it.
struct Period {
    Date first;
    Date last;
};

// The value of an attribute without namespace, unchanged; empty when absent.
std::string _attribute(model::Element element, const char* name) {
    return std::string(element.attribute(name).value_or(std::string_view()));
}

// Exactly four digits, a hyphen, two digits, a hyphen, two digits (ASCII only).
bool _has_date_shape(std::string_view value) {
    if (value.size() != 10 || value[4] != '-' || value[7] != '-') return false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (i == 4 || i == 7) continue;
        if (value[i] < '0' || value[i] > '9') return false;
    }
    return true;
}

// Expects ASCII digits only, and few enough of them to fit an int; parse_date ensures both through
// _has_date_shape. For "2024" the value runs 2, 20, 202, 2024.
int _number(std::string_view digits) {
    int number = 0;
    for (char digit : digits) number = number * 10 + (digit - '0');
    return number;
}

// One date field of the header, by its name and value.
struct DateField {
    std::string_view name;
    std::string_view value;
};

// Reads one date field; a malformed or impossible date becomes a finding.
std::optional<Date> parse_date(model::FileResult& result, DateField date_field) {
    const auto [field, value] = date_field;
    // An empty field is no finding here; _compare reports it when the other end of the pair is
    // given.
    if (value.empty()) return std::nullopt;
    if (!_has_date_shape(value)) {
        result.add(model::finding::NIEPOPRAWNA_DATA_OKRESU, std::string(field) + ": wartość " + platform::quoted(value) +
                                                         " nie jest datą w formacie RRRR-MM-DD.");
        return std::nullopt;
    }
    // For "2024-02-30" the pieces are 2024, 2 and 30: the shape is right, yet no such day exists,
    // so the next test turns it down.
    const Date date{_number(value.substr(0, 4)), _number(value.substr(5, 2)), _number(value.substr(8, 2))};
    if (!platform::is_real_date(date)) {
        result.add(model::finding::NIEPOPRAWNA_DATA_OKRESU,
                   std::string(field) + ": nieistniejąca data " + platform::quoted(value) + ".");
        return std::nullopt;
    }
    return date;
}

// Reads a pair of date fields; returns the period when both are valid, also when inverted.
std::optional<Period> _compare(model::FileResult& result, DateField start, DateField end, std::string_view label) {
    const bool has_start = !start.value.empty();
    const bool has_end = !end.value.empty();
    // A range left out entirely is accepted in silence.
    if (!has_start && !has_end) return std::nullopt;
    // Both ends are parsed before anything is decided, so two bad dates in one pair give two
    // findings.
    const std::optional<Date> first = parse_date(result, start);
    const std::optional<Date> last = parse_date(result, end);
    // Presence is compared on the raw text, not on the parsed dates: "2024-13-01" with an empty
    // end gives one finding for the date and another for the incomplete pair, whereas a malformed
    // date beside a valid one gives only the first.
    if (has_start != has_end) {
        result.add(model::finding::NIEPELNY_ZAKRES_DAT, std::string(label) + ": pola " + std::string(start.name) + " i " +
                                                     std::string(end.name) + " muszą być podane razem.");
    }
    if (!first || !last) return std::nullopt;
    if (*first > *last) {
        result.add(model::finding::OD_PO, std::string(label) + ": data od (" + first->to_string() +
                                       ") jest późniejsza niż data do (" + last->to_string() + ").");
    }
    return Period{*first, *last};
}

void _check_within_year(model::FileResult& result, const Period& file, const Period& year, std::string_view phrase) {
    // Both bounds are inclusive: a file from 2024-01-01 to 2024-12-31 fits a year with the same
    // two dates.
    if (file.first >= year.first && file.last <= year.last) return;
    result.add(model::finding::POZA_ROKIEM, "Okres pliku DataOd=" + file.first.to_string() +
                                         ", DataDo=" + file.last.to_string() + " wykracza poza " + std::string(phrase) +
                                         ": od " + year.first.to_string() + " do " + year.last.to_string() +
                                         ". Zakresy musza byc zgodne.");
}

}  // namespace

std::optional<platform::Decimal> decimal_value(std::string_view text) {
    return platform::Decimal::parse(text);
}

void extract_header(model::Element root, model::FileResult& result) {
    model::Element header = model::child_element(root, "Naglowek");
    model::Element subject = model::child_element(root, "Podmiot1");
    model::Element identification = model::child_element(subject, "IdentyfikatorPodmiotu");

    model::HeaderData data;
    data.DataOd = model::child_text(header, "DataOd");
    data.DataDo = model::child_text(header, "DataDo");
    data.RokDataOd = model::child_text(header, "RokDataOd");
    data.RokDataDo = model::child_text(header, "RokDataDo");
    data.RokPdDataOd = model::child_text(header, "RokPdDataOd");
    data.RokPdDataDo = model::child_text(header, "RokPdDataDo");
    data.DomyslnyKodWaluty = model::child_text(header, "DomyslnyKodWaluty");
    data.KodUrzedu = model::child_text(header, "KodUrzedu");
    data.WariantFormularza = model::child_text(header, "WariantFormularza");
    data.CelZlozenia = model::child_text(header, "CelZlozenia");
    data.NIP = model::child_text(identification, "NIP");
    data.PelnaNazwa = model::child_text(identification, "PelnaNazwa");
    // Without a KodFormularza element neither the form code nor the schema version is assigned.
    if (model::Element form = model::child_element(header, "KodFormularza")) {
        data.KodFormularza = model::child_text(header, "KodFormularza");
        data.wersjaSchemy = _attribute(form, "wersjaSchemy");
    }
    result.header = std::move(data);
}

void check_periods(model::FileResult& result) {
    if (!result.header) return;
    // The date fields passed below are views into this copy, so it has to outlive the three calls.
    const model::HeaderData h = *result.header;
    const std::optional<Period> file = _compare(result, {"DataOd", h.DataOd}, {"DataDo", h.DataDo}, "Okres pliku");
    const std::optional<Period> financial =
        _compare(result, {"RokDataOd", h.RokDataOd}, {"RokDataDo", h.RokDataDo}, "Rok obrotowy");
    const std::optional<Period> tax =
        _compare(result, {"RokPdDataOd", h.RokPdDataOd}, {"RokPdDataDo", h.RokPdDataDo}, "Rok podatkowy");

    if (file && financial) _check_within_year(result, *file, *financial, "roku obrotowym");
    if (file && tax) _check_within_year(result, *file, *tax, "roku podatkowym");

    // A difference at either end is enough: a financial year from 2024-01-01 to 2024-12-31 against
    // a tax year from 2024-02-01 to 2024-12-31 is reported, and the message says that this may be
    // correct.
    if (financial && tax && (financial->first != tax->first || financial->last != tax->last)) {
        result.add(model::finding::ROK_PODATKOWY_INNY_NIZ_OBROTOWY,
                   "Rok podatkowy (" + tax->first.to_string() + " - " + tax->last.to_string() +
                       ") różni się od roku obrotowego (" + financial->first.to_string() + " - " +
                       financial->last.to_string() +
                       "). Może to być prawidłowe; zweryfikuj przyjęty rok podatkowy i podstawę jego "
                       "odmiennego okresu.");
    }
}

}  // namespace veltrona::core
