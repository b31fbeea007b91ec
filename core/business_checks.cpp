/*
 * Gathers counts, sums and code tables from an accounting document in a single pass, then turns
 * them into findings on a shared result. The visitors pick elements by local name and fill one
 * Walk; problems of a single contractor are reported on the spot, while whatever needs totals or
 * both sides of a cross-reference waits for the end. The order is header, then walk as many times
 * as needed, then finish, which reads the gathered state without changing it. Accounts are keyed
 * by code in one table that postings and chart records both update, so each sees what the other
 * has left there.
 */
#include "core/business_checks.h"

#include "core/header_checks.h"
#include "model/element.h"
#include "model/tax_marks.h"
#include "platform/compact_string_map.h"
#include "platform/decimal.h"
#include "platform/text.h"
#include "platform/xml.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace veltrona::core {

namespace {

using platform::Decimal;

// Codes past this cap are only counted: with 43 missing accounts there are 40 findings and one
// more that gives the remaining 3.
constexpr std::size_t MAX_MISSING_ACCOUNT_FINDINGS = 40;
constexpr std::size_t MAX_DUPLICATE_EXAMPLES = 8;
// Counted in code points, not bytes, so a letter that takes two bytes in UTF-8 counts once.
constexpr std::size_t MAX_CONTRACTOR_CODE_LENGTH = 256;

// Distinct texts in order of first appearance (their numbers), each with the line of its
// first element.
class FirstSeen {
public:
    void note(std::string_view text, long line) { lines_.insert(text, line); }
    bool contains(std::string_view text) const { return lines_.find(text).has_value(); }
    std::size_t size() const { return lines_.size(); }
    std::string_view text(std::uint32_t number) const { return lines_.key(number); }
    long line(std::uint32_t number) const { return lines_.value(number); }

private:
    platform::CompactStringMap<long> lines_;
};

// What the walk knows of one account code, from the postings and the chart.
struct AccountFacts {
    long first_reference_line = 0;  // of the first posting naming it
    bool referenced = false;        // a posting names it (not as "no reference")
    bool in_chart = false;          // a chart record has it as S_1
    bool duplicate = false;         // more than one chart record has it
    bool off_balance = false;       // a chart record marks it off-balance
};

}  // namespace

// Everything the single walk over the document gathers.
struct BusinessChecks::Walk {
    std::size_t journal_entries = 0;
    Decimal journal_sum;
    std::size_t postings = 0;
    Decimal debit_sum;
    Decimal credit_sum;
    // Postings on off-balance accounts are one-sided by nature: they count in C_4 and C_5
    // but not in the comparison of debit with credit.
    Decimal off_balance_debit;
    Decimal off_balance_credit;
    // Fed by journal entries and postings alike; such amounts are left out of the sums, so one of
    // these can also bring on a mismatch in the control sums or the balance.
    std::size_t unreadable_amounts = 0;
    // Every account code of the postings and of the chart, each once, looked up once per
    // posting or record.
    platform::CompactStringMap<AccountFacts> accounts;
    // Kept apart from `accounts`, whose numbering also covers codes that only the chart has and
    // postings that name nothing.
    std::vector<std::uint32_t> references_in_order;  // codes named by postings, in order of first naming
    std::size_t chart_accounts = 0;                  // distinct S_1
    std::size_t duplicate_accounts = 0;              // distinct S_1 of more than one record
    FirstSeen contractor_codes;
    FirstSeen contractor_references;
};

namespace {

using Walk = BusinessChecks::Walk;

// Details of a finding that points at a line; written out because designated
// initialisers of IssueDetails draw -Wmissing-field-initializers from GCC.
model::IssueDetails _at_line(std::optional<long> line) {
    model::IssueDetails details;
    details.line = line;
    return details;
}

// A reference that names nothing: empty, or the word null in any letter case.
bool _is_no_reference(std::string_view code) {
    if (code.empty()) return true;
    if (code.size() != 4) return false;
    constexpr std::string_view NULL_WORD = "null";
    for (std::size_t i = 0; i < 4; ++i) {
        char c = code[i];
        // Folds ASCII letters only, so "NULL" and "Null" match while a code such as "nul1" stays a
        // real reference.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != NULL_WORD[i]) return false;
    }
    return true;
}

// Adds a readable amount to `sum`, and to `off_balance_sum` when given; counts an unreadable one.
void _add_amount(std::string_view text, Decimal& sum, Walk& walk, Decimal* off_balance_sum = nullptr) {
    if (std::optional<Decimal> amount = decimal_value(text)) {
        sum += *amount;
        // The off-balance sum is a part of `sum`, not an alternative to it; the final balance
        // check relies on this when it subtracts one from the other.
        if (off_balance_sum != nullptr) *off_balance_sum += *amount;
    } else {
        ++walk.unreadable_amounts;
    }
}

void _visit_journal_entry(model::Element entry, Walk& walk) {
    ++walk.journal_entries;
    const std::string_view contractor = model::child_view(entry, "D_3");
    // Entries without a contractor still count and add their amount; they just leave no reference
    // to look up later.
    if (!_is_no_reference(contractor)) walk.contractor_references.note(contractor, entry.line());
    // A missing or empty D_11 is unreadable too: every journal entry has an amount.
    _add_amount(model::child_view(entry, "D_11"), walk.journal_sum, walk);
}

void _visit_posting(model::Element posting, Walk& walk) {
    ++walk.postings;
    const std::string_view account = model::child_view(posting, "Z_3");
    // Inserted even when the code is empty or "null"; such an entry stays unreferenced, so the
    // reference check never reports it.
    const std::uint32_t code = walk.accounts.insert(account).first;
    AccountFacts& facts = walk.accounts.value(code);
    // The mark is read as it stands now, so it reflects only chart records visited before this
    // posting.
    const bool off_balance = facts.off_balance;
    // Only the first posting that names a code records its line and queues it, which gives one
    // finding per missing account however many postings use it.
    if (!facts.referenced && !_is_no_reference(account)) {
        facts.referenced = true;
        facts.first_reference_line = posting.line();
        walk.references_in_order.push_back(code);
    }
    // A posting carries a debit or a credit amount; the empty side is skipped.
    if (const std::string_view debit = model::child_view(posting, "Z_4"); !debit.empty()) {
        // The amount goes to the full debit sum either way; the extra pointer also books it as
        // off-balance.
        _add_amount(debit, walk.debit_sum, walk, off_balance ? &walk.off_balance_debit : nullptr);
    }
    if (const std::string_view credit = model::child_view(posting, "Z_7"); !credit.empty()) {
        _add_amount(credit, walk.credit_sum, walk, off_balance ? &walk.off_balance_credit : nullptr);
    }
}

void _visit_contractor(model::Element contractor, Walk& walk, model::FileResult& result) {
    std::string code = model::child_text(contractor, "T_1");
    const std::string country = platform::to_upper(model::child_text(contractor, "T_2"));
    const std::string nip = model::child_text(contractor, "T_3");
    const long line = contractor.line();

    // A code of exactly 256 characters passes; an empty one fails.
    const bool valid_code = !code.empty() && platform::code_point_count(code) <= MAX_CONTRACTOR_CODE_LENGTH;
    if (!valid_code) {
        result.add(model::finding::NIEPOPRAWNE_T1, "Kod kontrahenta T_1 musi miec od 1 do 256 znakow.", _at_line(line));
    }
    // The country was upper-cased above, so "pl" is checked too. This runs even when T_1 was
    // refused, so one contractor can yield both findings.
    if (country == "PL" && !valid_polish_nip(nip)) {
        result.add(model::finding::NIEPOPRAWNY_NIP_KONTRAHENTA,
                   "T_1=" + platform::quoted(code) + ": T_2=PL, ale T_3=" + platform::quoted(nip) +
                       " nie jest poprawnym 10-cyfrowym NIP z prawidlowa suma kontrolna.",
                   _at_line(line));
    }
    // A refused code is not recorded, so a D_3 that repeats it is reported as having no
    // contractor.
    if (valid_code) walk.contractor_codes.note(code, line);
}

void _visit_chart_record(model::Element record, Walk& walk) {
    const std::string account = model::child_text(record, "S_1");
    // A record without S_1 is not counted as an account and cannot become a duplicate.
    if (account.empty()) return;
    AccountFacts& facts = walk.accounts.value(walk.accounts.insert(account).first);
    // One marked record is enough: a later record of the same account without the mark does not
    // clear it.
    if (model::is_off_balance_mark(platform::to_upper(model::child_text(record, "S_12_3")))) facts.off_balance = true;
    // The two flags make each count go up once per code: three records with the same S_1 add 1 to
    // the chart accounts and 1 to the duplicates, and the third changes nothing.
    if (!facts.in_chart) {
        facts.in_chart = true;
        ++walk.chart_accounts;
    } else if (!facts.duplicate) {
        facts.duplicate = true;
        ++walk.duplicate_accounts;
    }
}

void _visit(model::Element element, Walk& walk, model::FileResult& result) {
    const std::string_view name = model::localname(element);
    if (name == "Dziennik") {
        _visit_journal_entry(element, walk);
    } else if (name == "KontoZapis") {
        _visit_posting(element, walk);
    } else if (name == "Kontrahent") {
        _visit_contractor(element, walk, result);
    } else if (model::is_chart_account_name(name)) {
        _visit_chart_record(element, walk);
    }
}

// Compares each declared C_1..C_5 with its recomputed value and fills result.control_sums.
void _check_control_section(model::Element control, const Walk& walk, model::FileResult& result) {
    if (control == nullptr) {
        result.add(model::finding::BRAK_CTRL, "Nie znaleziono sekcji Ctrl - sprawdz kompletność pliku i XSD.");
        return;
    }
    // Counts are turned into Decimal so that all five fields go through the same comparison. C_4
    // and C_5 take the full sums, off-balance postings included.
    const std::array<std::pair<const char*, Decimal>, 5> computed = {{
        {"C_1", Decimal::from_int(static_cast<long long>(walk.journal_entries))},
        {"C_2", walk.journal_sum},
        {"C_3", Decimal::from_int(static_cast<long long>(walk.postings))},
        {"C_4", walk.debit_sum},
        {"C_5", walk.credit_sum},
    }};
    // Drops rows from an earlier run. With no control section the function has already returned
    // and leaves the list as it was.
    result.control_sums.clear();
    std::optional<long> line;
    // A line number of zero or less is treated as unknown, and the findings then carry no line.
    if (const long control_line = control.line(); control_line > 0) line = control_line;

    for (const auto& [field, value] : computed) {
        const std::string declared_text = model::child_text(control, field);
        const std::optional<Decimal> declared = decimal_value(declared_text);
        const std::string computed_text = value.to_string();
        const bool matches = declared && *declared == value;

        // Added before the outcome is judged, so the table has a row for each field, also when the
        // declared value is missing or unreadable.
        result.control_sums.push_back({field, declared_text, computed_text, matches});

        if (!declared) {
            result.add(model::finding::NIEPOPRAWNE_CTRL,
                       std::string(field) +
                           ": brak wartości lub wartość nie jest liczbą: " + platform::quoted(declared_text) + ".",
                       _at_line(line));
        } else if (!matches) {
            result.add(model::finding::NIEZGODNE_CTRL,
                       std::string(field) + ": wykazano " + declared_text + ", obliczono " + computed_text + ".",
                       _at_line(line));
        }
    }
}

void _check_account_references(const Walk& walk, model::FileResult& result) {
    if (walk.references_in_order.empty()) return;
    // With no chart at all, every reference would be missing; one finding replaces that flood.
    if (walk.chart_accounts == 0) {
        result.add(model::finding::BRAK_DANYCH_ZOIS, "Sa zapisy na kontach, lecz nie odnaleziono kont S_1 w wezle ZOiS.");
        return;
    }
    std::size_t missing = 0;
    for (const std::uint32_t code : walk.references_in_order) {
        const AccountFacts& facts = walk.accounts.value(code);
        if (facts.in_chart) continue;
        // The increment comes before the test, so counting goes on past the cap and the closing
        // finding can state the remainder.
        if (++missing > MAX_MISSING_ACCOUNT_FINDINGS) continue;
        result.add(model::finding::BRAK_KONTA_W_ZOIS,
                   "Konto Z_3=" + platform::quoted(walk.accounts.key(code)) + " nie wystepuje w polach S_1 sekcji ZOiS.",
                   _at_line(facts.first_reference_line));
    }
    if (missing > MAX_MISSING_ACCOUNT_FINDINGS) {
        result.add(model::finding::BRAK_KONTA_W_ZOIS_WIECEJ,
                   "Pozostale konta bez ZOiS: " + std::to_string(missing - MAX_MISSING_ACCOUNT_FINDINGS) + ".");
    }
}

void _check_contractor_references(const Walk& walk, model::FileResult& result) {
    const FirstSeen& references = walk.contractor_references;
    const FirstSeen& codes = walk.contractor_codes;
    // Numbers follow first appearance, so findings come out in document order. Unlike missing
    // accounts, these are not capped.
    for (std::uint32_t reference = 0; reference < references.size(); ++reference) {
        if (codes.contains(references.text(reference))) continue;
        result.add(model::finding::BRAK_KONTRAHENTA,
                   "Kod D_3=" + platform::quoted(references.text(reference)) +
                       " nie wystepuje w polach T_1 sekcji Kontrahent.",
                   _at_line(references.line(reference)));
    }
    // The opposite direction: contractors that no journal entry refers to.
    for (std::uint32_t code = 0; code < codes.size(); ++code) {
        if (references.contains(codes.text(code))) continue;
        result.add(model::finding::KONTRAHENT_BEZ_POWIAZANIA,
                   "T_1=" + platform::quoted(codes.text(code)) +
                       " nie wystepuje w zadnym D_3 dziennika; zweryfikuj, czy identyfikator kontrahenta jest "
                       "prawidlowy.",
                   _at_line(codes.line(code)));
    }
}

void _check_duplicate_accounts(const Walk& walk, model::FileResult& result) {
    if (walk.duplicate_accounts == 0) return;
    std::vector<std::string_view> sorted;
    for (std::uint32_t code = 0; code < walk.accounts.size(); ++code) {
        // The views point into the keys of `walk.accounts`, which is const here, so they stay
        // valid while they are sorted and printed.
        if (walk.accounts.value(code).duplicate) sorted.push_back(walk.accounts.key(code));
    }
    // Byte order of UTF-8 text is the order of its code points.
    std::sort(sorted.begin(), sorted.end());
    std::string examples;
    // Only the first eight codes in sorted order are shown, while the message gives the full
    // number of duplicates.
    for (std::size_t i = 0; i < sorted.size() && i < MAX_DUPLICATE_EXAMPLES; ++i) {
        if (i > 0) examples += ", ";
        examples += sorted[i];
    }
    result.add(model::finding::POWTORZONE_KONTA,
               "Powtorzono identyfikator S_1 dla " + std::to_string(sorted.size()) + " kont. Przyklad: " + examples);
}

}  // namespace

bool valid_polish_nip(std::string_view value) {
    // Length goes first because value[0] needs a character, and digits are ensured before the
    // arithmetic below subtracts '0'.
    if (value.size() != 10 || !platform::is_ascii_digits(value) || value[0] == '0') return false;
    static constexpr std::array<int, 9> WEIGHTS = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    int sum = 0;
    // For 1234563218 the sum is 6+10+21+8+15+24+15+12+7 = 118, and 118 % 11 = 8 equals the last
    // digit, so the number is valid.
    for (std::size_t i = 0; i < WEIGHTS.size(); ++i) sum += WEIGHTS[i] * (value[i] - '0');
    const int check = sum % 11;
    // A remainder of 10 does not fit in one digit, so no last digit can make such a number valid.
    return check != 10 && check == value[9] - '0';
}

// Keeps a reference to the result, which must therefore outlive this object.
BusinessChecks::BusinessChecks(model::FileResult& result) : result_(result), walk_(std::make_unique<Walk>()) {}

// Defined here because destroying the unique_ptr needs the complete Walk, which the header only
// declares.
BusinessChecks::~BusinessChecks() = default;

void BusinessChecks::header(model::Element root) {
    extract_header(root, result_);
    // Receives only the result, so it has to follow the extraction that fills it.
    check_periods(result_);
}

void BusinessChecks::walk(model::Element top) {
    // Totals build up over calls, so subtrees passed in separate calls must not overlap, or their
    // elements are counted twice.
    model::for_each_element(top, [&](model::Element element) { _visit(element, *walk_, result_); });
}

void BusinessChecks::finish(model::Element root) {
    const Walk& walk = *walk_;
    _check_control_section(model::child_element(root, "Ctrl"), walk, result_);

    // Creates an empty header when none was extracted, so the counts below have a place to go.
    model::HeaderData& header = result_.header ? *result_.header : result_.header.emplace();
    header.Liczba_dziennikow = static_cast<std::int64_t>(walk.journal_entries);
    header.Liczba_zapisow_na_kontach = static_cast<std::int64_t>(walk.postings);
    header.Liczba_kont_ZOiS = static_cast<std::int64_t>(walk.chart_accounts);
    // Counts distinct accepted T_1 codes, not contractor records: two records with the same code
    // count as one.
    header.Liczba_kontrahentow = static_cast<std::int64_t>(walk.contractor_codes.size());

    if (walk.unreadable_amounts > 0) {
        result_.add(model::finding::BLEDNE_LICZBY, "Nie udalo sie odczytac " + std::to_string(walk.unreadable_amounts) +
                                                " kwot; wyniki sum moga byc niepelne.");
    }
    _check_account_references(walk, result_);
    _check_contractor_references(walk, result_);
    _check_duplicate_accounts(walk, result_);

    // With debits of 150, of which 50 off-balance, and credits of 100, both sides come to 100 and
    // nothing is reported.
    const Decimal balance_debit = walk.debit_sum - walk.off_balance_debit;
    const Decimal balance_credit = walk.credit_sum - walk.off_balance_credit;
    if (balance_debit != balance_credit) {
        result_.add(model::finding::WN_MA, "Sumy zapisow Wn (" + balance_debit.to_string() + ") i Ma (" +
                                        balance_credit.to_string() + ") sa rozne; sprawdz bilansowanie.");
    }
}

// Takes a document already held as one tree, so a single walk from the root covers every element.
void check_business(model::Element root, model::FileResult& result) {
    BusinessChecks checks(result);
    checks.header(root);
    checks.walk(root);
    checks.finish(root);
}

}  // namespace veltrona::core
