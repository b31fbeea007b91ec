/*
 * Writes the summary at the top of the report: how the run was made, then for each file a verdict,
 * its main facts, counts of findings and bar pictures. append_summary drives the rest;
 * schema_sentence, summary_facts, findings_by_category, balance_note and verdict_sentence only
 * return data or plain text, and the append functions turn that into HTML. Plain text taken from
 * the files is escaped at that last step, so the returned sentences must not be treated as markup.
 * Amounts are formatted from exact decimals and become doubles only for the length of a bar.
 */
#include "outputs/report_summary.h"

#include "model/constants.h"
#include "model/tax_offices.h"
#include "outputs/html_escape.h"
#include "outputs/report_paper.h"
#include "outputs/report_pictures.h"
#include "outputs/report_format.h"
#include "platform/calendar.h"
#include "platform/decimal.h"
#include "platform/local_time.h"
#include "platform/polish_amount.h"
#include "platform/polish_plural.h"
#include "platform/polish_size.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

namespace veltrona::outputs {
namespace {

// These colours fill the bars and their legend entries alike, so a change here keeps a picture and
// its legend in step.
constexpr const char* ERROR_COLOUR = "#c0392b";
constexpr const char* WARNING_COLOUR = "#e0a020";
constexpr const char* RPD_COLOUR = "#215ea2";
constexpr const char* MARKED_COLOUR = "#8fbce6";
constexpr const char* BALANCE_COLOUR = "#5b8fc7";

// Polish needs three forms: 1 konto, 2 konta, 5 kont.
constexpr platform::PolishNoun ACCOUNT_NOUN = {"konto", "konta", "kont"};

// The day of a calendar moment as polish_day writes it.
std::string day_of(const std::tm& moment) {
    // std::tm counts months from 0 and years from 1900, so 11 and 126 stand for December 2026.
    return polish_day(moment.tm_mday, moment.tm_mon + 1, moment.tm_year + 1900);
}

// The local date of a moment written as "2026-12-17T10:15:00Z" (UTC); the date as written
// when the time cannot be read.
std::string local_date_of_utc(const std::string& moment) {
    // The first ten characters are the date; substr simply returns less when the text is shorter.
    const auto date = platform::parse_iso_date(std::string_view(moment).substr(0, 10));
    int hour = 0, minute = 0, second = 0;
    // The length is tested before sscanf, so that offset 11, just after the T, lies inside the
    // text. A missing or unreadable time leads to the written date with no shift to local time.
    if (!date || moment.size() < 19 || std::sscanf(moment.c_str() + 11, "%2d:%2d:%2d", &hour, &minute, &second) != 3)
        return polish_date(std::string_view(moment).substr(0, 10));
    // Whole days and the time of day add up to UTC seconds: 10:15:00 contributes 36900. Conversion
    // to local time can move the date, as 23:30 UTC is already the next day in a zone one hour
    // ahead.
    const std::time_t seconds =
        static_cast<std::time_t>(platform::days_since_epoch(*date)) * 86400 + hour * 3600 + minute * 60 + second;
    return day_of(platform::local_calendar(seconds));
}

std::string purpose_words(std::string_view code) {
    if (code == "1") return "złożenie JPK po raz pierwszy";
    if (code == "2") return "złożenie korekty JPK";
    if (code.empty()) return "nie podano";
    // An unknown code is shown as it stands in the file, so the caller has to escape the result.
    return std::string(code) + " (wartość spoza schematu)";
}

// The value is inserted as ready HTML, so callers escape file texts before passing them; the name
// is a literal.
void append_fact(std::string& out, std::string_view name, const std::string& html) {
    out += "<tr><th>";
    out += name;
    out += "</th><td>";
    out += html;
    out += "</td></tr>";
}

void append_facts(std::string& out, const model::FileResult& result) {
    const SummaryFacts facts = summary_facts(result);
    out += "<table><tbody>";
    // Without a readable header one row says so, in place of four rows with empty values. The file
    // size does not depend on the header and is written either way.
    if (facts.header_read) {
        append_fact(out, "Podatnik",
                    escape_html(facts.taxpayer) + ", NIP " + (facts.nip.empty() ? std::string("nie podany") : escape_html(facts.nip)));
        append_fact(out, "Okres", escape_html(facts.period));
        append_fact(out, "Urząd skarbowy", escape_html(facts.tax_office));
        append_fact(out, "Cel złożenia", escape_html(facts.purpose));
    } else {
        append_fact(out, "Nagłówek", "nie odczytano nagłówka pliku");
    }
    append_fact(out, "Rozmiar pliku", facts.file_size);
    if (facts.journal_turnover)
        append_fact(out, "Obroty dziennika", escape_html(platform::polish_amount(*facts.journal_turnover) + " zł"));
    out += "</tbody></table>";
}

// Findings counted by category, errors and warnings apart, the largest categories first.
void append_counts(std::string& out, const model::FileResult& result) {
    const std::vector<CategoryCount> rows = findings_by_category(result);
    if (rows.empty()) {
        out += "<p>Brak ustaleń.</p>";
        return;
    }
    out += "<table><thead><tr><th>Kategoria</th><th>Błędy</th><th>Ostrzeżenia</th></tr></thead><tbody>";
    // The totals are gathered while the rows are written, so the closing row always agrees with
    // the rows above it.
    std::int64_t all_errors = 0, all_warnings = 0;
    for (const CategoryCount& row : rows) {
        out += "<tr><td>" + escape_html(row.category) + "</td><td>" + platform::polish_count(row.errors) + "</td><td>" +
               platform::polish_count(row.warnings) + "</td></tr>";
        all_errors += row.errors;
        all_warnings += row.warnings;
    }
    out += "<tr><th>Razem</th><th>" + platform::polish_count(all_errors) + "</th><th>" + platform::polish_count(all_warnings) +
           "</th></tr></tbody></table>";
    std::vector<BarRow> bars;
    for (const CategoryCount& row : rows) {
        // Each category gets an errors bar first and a warnings bar second, also when one of them
        // is zero. That order matches the legend.
        bars.push_back({row.category,
                        {{static_cast<double>(row.errors), platform::polish_count(row.errors), ERROR_COLOUR},
                         {static_cast<double>(row.warnings), platform::polish_count(row.warnings), WARNING_COLOUR}}});
    }
    append_bar_picture(out, "Ustalenia według kategorii", {{ERROR_COLOUR, "błędy"}, {WARNING_COLOUR, "ostrzeżenia"}}, bars);
}

// Each RPD field beside the net turnover of the accounts whose tax mark leads to it, where both
// are known.
void append_tax_picture(std::string& out, const model::FileResult& result) {
    std::vector<BarRow> rows;
    for (const model::TaxSummaryRow& row : result.tax_summary) {
        const auto rpd = platform::Decimal::parse(row.rpd);
        const auto marked = platform::Decimal::parse(row.net_turnover);
        // A row is left out when either amount is unreadable, since one bar alone would offer
        // nothing to compare.
        if (!rpd || !marked) continue;
        // The double sets only the bar's length; the text beside it comes from the exact decimal,
        // so rounding never reaches the printed amount.
        rows.push_back({row.rpd_field + " – " + row.mark,
                        {{std::stod(rpd->to_string()), platform::polish_amount(*rpd) + " zł", RPD_COLOUR},
                         {std::stod(marked->to_string()), platform::polish_amount(*marked) + " zł", MARKED_COLOUR}}});
    }
    append_bar_picture(out, "Pola RPD a obroty netto kont oznaczonych znacznikami PD",
                       {{RPD_COLOUR, "kwota w RPD"}, {MARKED_COLOUR, "obroty netto oznaczonych kont"}}, rows);
}

// Each drawn account's closing balance, debit or credit, those whose reconciliation failed in red.
void append_balance_picture(std::string& out, const model::FileResult& result) {
    // Returning here also drops the note below the picture, which would otherwise describe a chart
    // that is not there.
    if (!result.balances || result.balances->drawn.empty()) return;
    const model::BalanceOverview& balances = *result.balances;
    std::vector<BarRow> rows;
    for (const model::AccountBalance& account : balances.drawn) {
        const auto balance = platform::Decimal::parse(account.balance);
        if (!balance) continue;
        // The sign is turned into a side and the amount is printed without it: -250 becomes 250
        // with Ma, and zero counts as Wn.
        const std::string side = balance->is_negative() ? " Ma" : " Wn";
        rows.push_back({account.account,
                        {{std::stod(balance->abs().to_string()), platform::polish_amount(balance->abs()) + " zł" + side,
                          account.failed ? ERROR_COLOUR : BALANCE_COLOUR}}});
    }
    append_bar_picture(out, "Salda końcowe kont (S_10 − S_11)",
                       {{ERROR_COLOUR, "konto z niezgodnym uzgodnieniem"}, {BALANCE_COLOUR, "pozostałe konta"}}, rows);
    out += "<p class=\"muted small\">" + balance_note(balances) + "</p>";
}

}  // namespace

// The cases run from least to most known: no schema, a file given by the user or of unknown
// origin, the bundled set, and finally a downloaded one. The result is plain text and may contain
// a path, so it must be escaped before it enters the report.
std::string schema_sentence(const RunDescription& run) {
    if (!run.schema) return "Schemat: bez schematu XSD (zgodności ze schematem nie sprawdzano).";
    if (!run.schema_origin || run.schema_origin->kind == model::SchemaOrigin::Kind::given) {
        return "Schemat: plik wskazany przy uruchomieniu (" + platform::utf8_of(*run.schema) + ").";
    }
    const model::SchemaOrigin& origin = *run.schema_origin;
    std::string text = "Schemat: oficjalny zestaw Ministerstwa Finansów";
    // Version and download date are optional, and each brings its own leading space, so leaving
    // one out leaves no gap.
    if (!origin.version.empty()) text += " (" + origin.version + ")";
    if (origin.kind == model::SchemaOrigin::Kind::bundled) return text + ", dostarczony z programem.";
    text += ", pobrany ze strony Ministerstwa";
    if (!origin.obtained_at.empty()) text += " " + local_date_of_utc(origin.obtained_at);
    return text + ".";
}

// Collects the facts as plain, unescaped text. Header fields are filled only when the header was
// read, so check header_read before using them. The journal turnover comes from the first C_2
// control sum whose computed amount can be parsed, and stays empty when there is none.
SummaryFacts summary_facts(const model::FileResult& result) {
    SummaryFacts facts;
    if (const auto& header = result.header) {
        facts.header_read = true;
        facts.taxpayer = header->PelnaNazwa.empty() ? std::string("(nazwa nie podana)") : header->PelnaNazwa;
        facts.nip = header->NIP;
        facts.period = polish_date(header->DataOd) + " – " + polish_date(header->DataDo);
        const std::string_view office = model::tax_office_name(header->KodUrzedu);
        // A code missing from the list of offices is still shown, with a remark, so the reader
        // sees what the file contains.
        facts.tax_office = office.empty() ? "kod " + header->KodUrzedu + " (nie ma go w urzędowym wykazie)"
                                          : std::string(office) + " (" + header->KodUrzedu + ")";
        facts.purpose = purpose_words(header->CelZlozenia);
    }
    facts.file_size = platform::polish_size(result.size_bytes);
    // The journal's turnover: the computed sum of the entries' amounts, when the file has one.
    for (const model::ControlSum& sum : result.control_sums)
        if (sum.field == "C_2" && !facts.journal_turnover) facts.journal_turnover = platform::Decimal::parse(sum.computed);
    return facts;
}

std::vector<CategoryCount> findings_by_category(const model::FileResult& result) {
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> by_category;
    // Goes through iter_all_issues because `issues` may hold only part of the findings, and the
    // counts would then be too low.
    for (auto issues = result.iter_all_issues(); auto issue = issues.next();) {
        // The first finding of a category creates its entry with both counters at zero.
        auto& [errors, warnings] = by_category[issue->category];
        (issue->level == model::Level::error ? errors : warnings) += 1;
    }
    std::vector<CategoryCount> rows;
    for (const auto& [category, counts] : by_category) rows.push_back({category, counts.first, counts.second});
    // The map delivers categories in byte order of their names, and the stable sort keeps that
    // order for equal totals. With A at 1 error and 2 warnings, B at 5 warnings and C at 3 errors,
    // the result is B, A, C.
    std::stable_sort(rows.begin(), rows.end(), [](const CategoryCount& a, const CategoryCount& b) {
        return a.errors + a.warnings > b.errors + b.warnings;
    });
    return rows;
}

std::string balance_note(const model::BalanceOverview& balances) {
    const std::int64_t drawn = static_cast<std::int64_t>(balances.drawn.size());
    std::int64_t failed_drawn = 0;
    // Counted from the drawn accounts, because failed_accounts covers those left out of the chart
    // as well.
    for (const model::AccountBalance& account : balances.drawn) failed_drawn += account.failed ? 1 : 0;
    std::string text;
    // When each account is drawn, neither the choice by size nor the number of failed accounts
    // left out needs explaining.
    if (drawn == balances.accounts) {
        text = "Wykres obejmuje wszystkie konta z saldem końcowym (" + platform::polish_count(drawn) + ")";
        if (balances.failed_accounts == 0) return text + "; żadne nie ma niezgodnego uzgodnienia.";
        return text + "; konta z niezgodnym uzgodnieniem (" + platform::polish_count(balances.failed_accounts) +
               ") zaznaczono na czerwono.";
    }
    text = "Wykres obejmuje " + grouped_count(drawn, ACCOUNT_NOUN) + " z " + platform::polish_count(balances.accounts) +
           " z saldem końcowym: " + platform::polish_count(balances.largest) + " o największych saldach";
    if (balances.failed_accounts == 0) return text + "; żadne konto nie ma niezgodnego uzgodnienia.";
    // Equal counts mean that no failed account was left out of the chart. With 40 failed and 10 of
    // them drawn, the last sentence gives both numbers instead.
    if (failed_drawn == balances.failed_accounts) {
        return text + " oraz wszystkie z niezgodnym uzgodnieniem (" + platform::polish_count(balances.failed_accounts) +
               "), zaznaczone na czerwono.";
    }
    return text + " oraz " + platform::polish_count(failed_drawn) + " o największych saldach spośród " +
           platform::polish_count(balances.failed_accounts) + " z niezgodnym uzgodnieniem, zaznaczone na czerwono.";
}

std::string verdict_sentence(const model::FileResult& result) {
    const std::string errors = grouped_count(result.errors(), ERROR_NOUN);
    const std::string warnings = grouped_count(result.warnings(), WARNING_NOUN);
    // Each status except error returns its own sentence; error leaves the switch and is put
    // together below. A new status without a case would also end up in the error wording.
    switch (result.status()) {
    case model::Status::ok:
        return "Plik jest zgodny ze schematem, a kontrole nie wykazały nieprawidłowości.";
    case model::Status::warnings:
        return "Plik jest zgodny ze schematem; przed wysłaniem przejrzyj " + warnings + ".";
    case model::Status::without_xsd:
        // Without a schema the sentence must not claim conformity, so it speaks only of the checks
        // that were run.
        return "Plik sprawdzono bez schematu XSD, więc jego zgodności ze schematem nie oceniono; " +
               (result.warnings() == 0 ? std::string("kontrole nie wykazały nieprawidłowości.")
                                       : "kontrole zgłosiły " + warnings + ".");
    case model::Status::error:
        break;
    }
    // Only an explicit false blames the schema. An empty xsd_valid means no such result exists,
    // and the neutral opening is used, as it is when the schema was met but other checks failed.
    std::string text = result.xsd_valid == std::optional<bool>(false)
                           ? "Plik jest niezgodny ze schematem XSD i przed wysłaniem wymaga poprawienia: "
                           : "Plik wymaga poprawienia przed wysłaniem: ";
    text += errors;
    if (result.warnings() > 0) text += " i " + warnings;
    return text + ".";
}

void append_summary(std::string& out, const std::vector<std::reference_wrapper<const model::FileResult>>& results,
                    const RunDescription* run, std::chrono::system_clock::time_point now) {
    out += "<section id=\"podsumowanie\" class=\"overview\"><h2>Podsumowanie</h2><p>Program: Veltrona ";
    out += model::APP_VERSION;
    out += ". ";
    if (run != nullptr) {
        out += escape_html(schema_sentence(*run));
        // The hash of the whole schema set takes precedence over that of the single file; when
        // both are empty, the sentence is left out.
        const std::string& hash = run->schema_set_sha256.empty() ? run->schema_sha256 : run->schema_set_sha256;
        if (!hash.empty()) out += " SHA-256: <span class=\"wrap\">" + escape_html(hash) + "</span>.";
        out += " ";
    }
    // Date and time are both taken from this one value, so they cannot fall on different sides of
    // midnight.
    const std::tm local = platform::local_calendar(std::chrono::system_clock::to_time_t(now));
    char time_of_day[32];
    std::snprintf(time_of_day, sizeof time_of_day, "%02d:%02d", local.tm_hour, local.tm_min);
    out += "Raport sporządzono " + day_of(local) + " o " + time_of_day + " (czas lokalny).";
    out += "</p>";
    append_print_choice(out);
    std::size_t number = 0;
    for (const model::FileResult& result : results) {
        // The number has to match the one given to append_section_start for the same file, so
        // `results` must be in the order of the sections for the links to work.
        const std::string n = std::to_string(++number);
        out += "<div><h3>" + n + ". <a href=\"#plik-" + n + "\">" + escape_html(base_name(result.filename)) +
               "</a></h3><p><strong>" + escape_html(verdict_sentence(result)) + "</strong></p>";
        append_facts(out, result);
        append_counts(out, result);
        append_tax_picture(out, result);
        append_balance_picture(out, result);
        out += "</div>";
    }
    out += "</section>";
}

}  // namespace veltrona::outputs
