/*
 * Draws random bookkeeping entries from a seeded source and appends them as XML to the caller's
 * string, adding up their control sums on the way. append_entry makes the entry's own draws, has
 * one of two methods fill the shared postings_ buffer, writes the entry's fields and then lets
 * append_postings write, sum and optionally post what the buffer holds. All output hangs on the
 * order of the draws, so two writers with equal shapes and the same chart leaves stay in step only
 * while they get the same calls in the same order. Adding, dropping or moving a draw changes the
 * later entries of a seed.
 */
#include "bench/support/jpk_journal.h"

#include "bench/support/jpk_tax_marks.h"
#include "extra_checks/ksef_number.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace veltrona::bench {
namespace {

using namespace std::string_view_literals;

// The fixed properties of one journal. Its texts are views of string literals, so a row can be
// passed around without copying or lifetime concerns.
struct Journal {
    std::string_view name;          // D_2
    std::string_view document;      // D_5 and the start of D_4
    bool with_contractor;           // D_3
    bool with_ksef_number;          // D_12, with the subject as the seller
    bool may_be_foreign;            // some entries in a foreign currency
    std::string_view description;   // D_10
    std::string_view debit_text;    // Z_2 of debit postings
    std::string_view credit_text;   // Z_2 of credit postings
};

// A balanced entry takes its row with below(4), so the off-balance row has to stay behind the
// balanced ones. The row index also selects the slot in last_numbers_ and the block of entry
// numbers, so a new row needs a longer last_numbers_, and a row that moves takes over another
// number block.
constexpr std::size_t BALANCED_JOURNALS = 4;  // the first ones; the last is the off-balance one
constexpr std::size_t OFF_BALANCE_JOURNAL = 4;
constexpr std::array<Journal, 5> JOURNALS = {{
    {"SPRZ", "FS", true, true, true, "Sprzedaż usług poligraficznych", "Należność od odbiorcy",
     "Przychód ze sprzedaży"},
    {"ZAK", "FZ", true, false, true, "Zakup materiałów i usług", "Koszt zakupu", "Zobowiązanie wobec dostawcy"},
    {"BANK", "WB", true, false, true, "Wyciąg bankowy – rozliczenie płatności", "Wpływ na rachunek bieżący",
     "Rozliczenie rozrachunku"},
    {"PK", "PK", false, false, false, "Polecenie księgowania – przeksięgowanie", "Przeksięgowanie Wn",
     "Przeksięgowanie Ma"},
    {"POZABIL", "PKPB", false, false, false, "Ewidencja pozabilansowa – różnica między wynikiem a dochodem",
     "Koszt w ewidencji pozabilansowej", "Przychód w ewidencji pozabilansowej"},
}};

// Rates are in ten-thousandths of a złoty: 43125 means 4.3125 złote for one euro. _in_currency
// divides by them, so none may be 0.
constexpr std::array<Currency, 6> CURRENCIES = {{
    {"EUR", 43125}, {"USD", 39870}, {"GBP", 50410}, {"CHF", 45230}, {"CZK", 1718}, {"SEK", 3762},
}};

constexpr std::array<std::string_view, 3> OPERATORS = {"anowak", "jkowal", "mwisniewska"};

// One entry in OFF_BALANCE_EVERY is an off-balance one (when the chart allows it), one in
// FOREIGN_EVERY of the journals that may be is in a foreign currency, and one description
// in LONGEST_DESCRIPTION_EVERY (and one posting text in LONGEST_POSTING_TEXT_EVERY) has
// 512 characters.
constexpr std::uint64_t OFF_BALANCE_EVERY = 16;
constexpr std::uint64_t FOREIGN_EVERY = 8;
constexpr std::uint64_t LONGEST_DESCRIPTION_EVERY = 64;
constexpr std::uint64_t LONGEST_POSTING_TEXT_EVERY = 128;
constexpr std::size_t LONGEST_TEXT = 512;  // characters, the most D_10 and Z_2 allow

// The space at the end separates one repetition from the next, since _text_of_length joins them
// with nothing in between.
constexpr std::string_view DESCRIPTION_PHRASE =
    "Rozliczenie dostawy materiałów poligraficznych według faktury, protokołu odbioru i zamówienia; "
    "pozycje skorygowano po inwentaryzacji, a różnice kursowe ujęto w kosztach finansowych zgodnie "
    "z polityką rachunkowości spółki. ";
constexpr std::string_view POSTING_PHRASE =
    "Część należności za druk i oprawę nakładu, z uwzględnieniem rabatu, kosztów transportu oraz "
    "zgłoszonych reklamacji. ";

// Entry numbers of journal j start at j * 100,000,000 + 1: unique across journals and
// without gaps within each.
constexpr std::uint64_t NUMBERS_PER_JOURNAL = 100'000'000;

constexpr std::string_view ENTRY_INDENT = "    ";
constexpr std::string_view POSTING_INDENT = "      ";

struct Day {
    unsigned month;
    unsigned day;
};

// Day 0..365 of the leap year 2024.
Day _day_of_2024(std::uint64_t day_of_year) {
    // Whole months are taken off until the rest fits in one. Day 59 loses 31 for January, and the
    // remaining 28 is below 29, which gives 29 February; day 60 is 1 March. The day must be at
    // most 365, or the loop would run past December.
    constexpr std::array<unsigned, 12> LENGTHS = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    unsigned month = 0;
    while (day_of_year >= LENGTHS[month]) day_of_year -= LENGTHS[month++];
    return {month + 1, static_cast<unsigned>(day_of_year) + 1};
}

void _append_date(std::string& out, Day day, bool with_dashes) {
    out += "2024"sv;
    if (with_dashes) out += '-';
    append_number(out, day.month, 2);
    if (with_dashes) out += '-';
    append_number(out, day.day, 2);
}

// Writes exactly `digits` digits, highest first, with leading zeros; bits above them are dropped.
// The value 0x2A with 6 digits becomes 00002A.
void _append_hex(std::string& out, std::uint64_t value, int digits) {
    constexpr std::string_view HEX = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += HEX[(value >> shift) & 0xF];
}

// `characters` characters (not bytes) of `phrase` repeated. The phrase has single spaces
// between its words, so the text has no double spaces; a space at the cut becomes a full
// stop, as the value of an xsd:token neither starts nor ends with one.
std::string _text_of_length(std::string_view phrase, std::size_t characters) {
    std::string text;
    std::size_t count = 0;
    for (std::size_t i = 0;; i = (i + 1) % phrase.size()) {
        // In UTF-8 the bytes after the first of a character have the form 10xxxxxx. Those are not
        // counted, so "ł" is two bytes but one character.
        const bool starts_character = (static_cast<unsigned char>(phrase[i]) & 0xC0) != 0x80;
        // The loop stops where the next character would start, not once the count is reached, so
        // the last character keeps all its bytes.
        if (starts_character && count++ == characters) break;
        text += phrase[i];
    }
    // A space is a single byte in UTF-8, so looking at the last byte is enough, and the swap
    // leaves the length unchanged. There must be a last byte: `characters` has to be at least 1.
    if (text.back() == ' ') text.back() = '.';
    return text;
}

// The amount in the currency's hundredths, rounded half up.
std::int64_t _in_currency(std::int64_t grosze, const Currency& currency) {
    // Half the rate is added because integer division cuts off. For 100.00 złote in euros: (10,000
    // * 10,000 + 21,562) / 43,125 = 2,319, or 23.19. This rounds correctly for amounts that are
    // not negative.
    return (grosze * 10'000 + currency.rate / 2) / currency.rate;
}

}  // namespace

// Both generators take their seed from shape_, which works because shape_ is declared, and so
// initialised, before them. The chart is held by reference and must outlive the writer. The two
// long texts are built once here and reused.
JournalWriter::JournalWriter(JournalShape shape, Chart& chart, Tags tags, bool post_to_chart)
    : shape_(std::move(shape)),
      chart_(chart),
      tags_(tags),
      post_to_chart_(post_to_chart),
      random_(shape_.seed),
      error_random_(shape_.seed ^ 0xE440'0BADULL),
      longest_description_(_text_of_length(DESCRIPTION_PHRASE, LONGEST_TEXT)),
      longest_posting_text_(_text_of_length(POSTING_PHRASE, LONGEST_TEXT)) {
    postings_.reserve(shape_.postings_per_entry);
}

// Debit amounts are drawn freely, and their total is then split over the credit postings, so both
// sides agree by construction. With 3 postings there is 1 debit and 2 credits. At least 2 postings
// are needed, or there would be no debit to split.
void JournalWriter::make_balanced_postings() {
    const std::uint32_t count = shape_.postings_per_entry;
    const std::uint32_t debits = count / 2;
    const std::uint32_t credits = count - debits;
    const std::vector<std::size_t>& leaves = chart_.balance_leaves;
    postings_.clear();
    std::int64_t total = 0;
    for (std::uint32_t i = 0; i < debits; ++i) {
        const std::size_t account = leaves[random_.below(leaves.size())];
        const std::int64_t amount = 1 + static_cast<std::int64_t>(random_.below(2'000'000));
        postings_.push_back({account, amount, true});
        total += amount;
    }
    // Every credit posting needs at least one grosz.
    if (total < credits) {
        // With 5 postings, two debits of 1 grosz total 2, too little for three credits; the first
        // debit is raised by 1 and the total becomes 3.
        postings_.front().amount += credits - total;
        total = credits;
    }
    std::int64_t left = total;
    for (std::uint32_t i = 0; i < credits; ++i) {
        const std::size_t account = leaves[random_.below(leaves.size())];
        const std::int64_t others = credits - 1 - i;  // each still needs a grosz
        // The last posting takes what is left; the others leave a grosz for each one after them.
        // With 1,000 left and one more to come, the draw is from 1 to 999. As the total is at
        // least the number of credits, the range passed to below() does not shrink to 0.
        const std::int64_t amount =
            i + 1 == credits ? left : 1 + static_cast<std::int64_t>(random_.below(static_cast<std::uint64_t>(left - others)));
        postings_.push_back({account, amount, false});
        left -= amount;
    }
    // This comes before the early return below. After it, a run without errors would take fewer
    // draws from random_, and its later entries would differ from those of a run with errors.
    for (Posting& posting : postings_) posting.longest_text = random_.below(LONGEST_POSTING_TEXT_EVERY) == 0;
    // Without errors, error_kinds may be empty, and spoil() must not be reached, as it divides by
    // the size of that list.
    if (shape_.error_density <= 0) return;
    for (Posting& posting : postings_) {
        if (error_random_.unit() < shape_.error_density) spoil(posting);
    }
}

// Needs at least one off-balance leaf, which append_entry checks before choosing this kind of
// entry.
void JournalWriter::make_off_balance_posting() {
    const std::vector<std::size_t>& leaves = chart_.off_balance_leaves;
    const std::size_t account = leaves[random_.below(leaves.size())];
    const std::int64_t amount = 1 + static_cast<std::int64_t>(random_.below(500'000));
    postings_.clear();
    postings_.push_back({account, amount, !is_revenue_mark(chart_.accounts[account].tax_mark)});
    postings_.back().longest_text = random_.below(LONGEST_POSTING_TEXT_EVERY) == 0;
}

// The turn carries on across entries and periods: with three kinds listed, the fourth error is of
// the first kind again.
void JournalWriter::spoil(Posting& posting) {
    switch (shape_.error_kinds[error_turn_++ % shape_.error_kinds.size()]) {
        case ErrorKind::broken_amount:
            posting.broken_amount = true;
            ++errors_.broken_amounts;
            break;
        case ErrorKind::unbalanced_entry:
            posting.amount += 100;
            ++errors_.unbalanced_postings;
            break;
        case ErrorKind::missing_account:
            // Incremented before use, so numbers start at 1 and 0 stays free to mean an existing
            // account. Each missing account gets a code of its own.
            posting.missing_number = ++errors_.missing_accounts;
            break;
    }
}

std::string date_of_2024(std::uint64_t day_of_year) {
    std::string text;
    _append_date(text, _day_of_2024(day_of_year), true);
    return text;
}

// `days` must be at least 1, as booking days are drawn below it. Error and variety counts are not
// reset, and neither are the contractor and error turns.
void JournalWriter::start_period(std::uint64_t first_day, std::uint64_t days) {
    shape_.first_day = first_day;
    shape_.days = days;
    sums_ = {};
}

void JournalWriter::append_entry(std::string& out) {
    // Without off-balance leaves the second condition is skipped and takes no draw, so the same
    // seed gives other entries for a chart that has such leaves.
    const bool off_balance = !chart_.off_balance_leaves.empty() && random_.below(OFF_BALANCE_EVERY) == 0;
    const std::size_t journal_index = off_balance ? OFF_BALANCE_JOURNAL : random_.below(BALANCED_JOURNALS);
    const Journal& journal = JOURNALS[journal_index];
    const std::uint64_t number_in_journal = ++last_numbers_[journal_index];
    const std::uint64_t first_day = shape_.first_day;
    const std::uint64_t booking_day = first_day + random_.below(shape_.days);
    // Up to 5 days before the booking, but cut off at first_day, which also keeps the unsigned
    // subtraction from wrapping. With first_day 31, booking day 33 and a draw of 5, the document
    // is dated day 31. The operation day goes back from there by up to 3 days, so operation,
    // document and booking stay in order.
    const std::uint64_t document_day = booking_day - std::min<std::uint64_t>(booking_day - first_day, random_.below(6));
    const std::uint64_t operation_day =
        document_day - std::min<std::uint64_t>(document_day - first_day, random_.below(4));
    const std::string_view operator_code = OPERATORS[random_.below(OPERATORS.size())];
    // 48 bits, the 12 hexadecimal digits of a KSeF number. They and the dash are drawn for all
    // entries, though just those of a journal with KSeF numbers write them.
    const std::uint64_t ksef_middle = random_.next() & 0xFFFF'FFFF'FFFFULL;
    const bool ksef_dash = random_.below(2) == 0;
    const bool longest_description = random_.below(LONGEST_DESCRIPTION_EVERY) == 0;
    // Null means an entry in złote alone. The currency itself is drawn only once the entry has
    // turned out to be foreign.
    const Currency* currency =
        journal.may_be_foreign && random_.below(FOREIGN_EVERY) == 0 ? &CURRENCIES[random_.below(CURRENCIES.size())] : nullptr;
    if (off_balance) {
        make_off_balance_posting();
        ++variety_.off_balance_entries;
    } else {
        make_balanced_postings();
    }

    // The operation's amount: the debit side, or the credit side of a credit-only entry.
    std::int64_t debit_total = 0, credit_total = 0;
    // Summed after errors were applied, so the amount of an entry with a raised debit posting
    // includes the extra 1.00.
    for (const Posting& posting : postings_) (posting.debit ? debit_total : credit_total) += posting.amount;
    // Posting amounts are at least 1 grosz, so a debit total of 0 means that there is no debit
    // posting.
    const std::int64_t entry_amount = debit_total != 0 ? debit_total : credit_total;

    tags_.open_line(out, "  ", "Dziennik");
    // The seventh entry of ZAK, at index 1, gets 100,000,007.
    tags_.number_field(out, ENTRY_INDENT, "D_1", journal_index * NUMBERS_PER_JOURNAL + number_in_journal);
    tags_.field(out, ENTRY_INDENT, "D_2", journal.name);
    // The check for 0 contractors also guards the remainder taken below.
    if (journal.with_contractor && shape_.contractors > 0) {
        tags_.open(out, ENTRY_INDENT, "D_3");
        out += 'K';
        // With 200 contractors the codes run from K000001 to K000200, and the 201st use starts
        // over. These are the codes the document's contractor list gives out.
        append_number(out, contractor_turn_++ % shape_.contractors + 1, 6);
        tags_.close(out, "D_3");
    }
    tags_.open(out, ENTRY_INDENT, "D_4");
    out += journal.document;
    out += '/';
    append_number(out, number_in_journal);
    out += "/2024"sv;
    tags_.close(out, "D_4");
    tags_.field(out, ENTRY_INDENT, "D_5", journal.document);
    for (auto [name, day] : {std::pair{"D_6"sv, operation_day}, {"D_7"sv, document_day}, {"D_8"sv, booking_day}}) {
        tags_.open(out, ENTRY_INDENT, name);
        _append_date(out, _day_of_2024(day), true);
        tags_.close(out, name);
    }
    tags_.field(out, ENTRY_INDENT, "D_9", operator_code);
    tags_.field(out, ENTRY_INDENT, "D_10", longest_description ? std::string_view(longest_description_) : journal.description);
    if (longest_description) ++variety_.longest_texts;
    tags_.amount_field(out, ENTRY_INDENT, "D_11", entry_amount);
    if (journal.with_ksef_number) {
        // NIP-YYYYMMDD-XXXXXX-XXXXXX-CC, the dash between the two halves being optional and
        // CC the CRC-8 of the rest without that dash, as KSeF issues them.
        tags_.open(out, ENTRY_INDENT, "D_12");
        // `out` already holds earlier text, so the start is kept to compute the checksum over the
        // number alone.
        const std::size_t start = out.size();
        out += shape_.subject_nip;
        out += '-';
        _append_date(out, _day_of_2024(document_day), false);
        out += '-';
        _append_hex(out, ksef_middle >> 24, 6);
        _append_hex(out, ksef_middle & 0xFF'FFFF, 6);
        const std::uint8_t checksum = extra_checks::crc8(std::string_view(out).substr(start));
        // Six characters from the end is the middle of the 12 digits, but only while the checksum
        // is not yet appended. The insertion must also follow the crc8 call, which covers the
        // number without this dash. The result has 35 characters, or 36 with the dash, for a NIP
        // of 10 digits.
        if (ksef_dash) out.insert(out.size() - 6, 1, '-');
        out += '-';
        _append_hex(out, checksum, 2);
        tags_.close(out, "D_12");
        ++variety_.ksef_numbers;
    }
    append_postings(out, journal.debit_text, journal.credit_text, currency);
    tags_.close_line(out, "  ", "Dziennik");

    ++sums_.entries;
    sums_.entry_amounts += entry_amount;
    sums_.postings += postings_.size();
}

// Writes postings_ in the order it was filled, debits first, and numbers them from 1 within the
// entry. The amounts enter the sums here, while append_entry counts the entry and its postings.
void JournalWriter::append_postings(std::string& out, std::string_view debit_text, std::string_view credit_text,
                                    const Currency* currency) {
    std::uint64_t number = 0;
    for (const Posting& posting : postings_) {
        // A posting with a missing account still refers to the leaf drawn for it, but neither that
        // leaf's code nor its turnover is touched.
        Account& account = chart_.accounts[posting.account];
        tags_.open_line(out, ENTRY_INDENT, "KontoZapis");
        tags_.number_field(out, POSTING_INDENT, "Z_1", ++number);
        const std::string_view text = posting.debit ? debit_text : credit_text;
        tags_.field(out, POSTING_INDENT, "Z_2", posting.longest_text ? std::string_view(longest_posting_text_) : text);
        if (posting.longest_text) ++variety_.longest_texts;
        tags_.open(out, POSTING_INDENT, "Z_3");
        if (posting.missing_number != 0) {
            out += "BRAK-"sv;
            append_number(out, posting.missing_number);
        } else {
            out += account.code;
        }
        tags_.close(out, "Z_3");
        // Z_4 [Z_5 Z_6] on the debit side, Z_7 [Z_8 Z_9] on the credit side.
        const std::array<std::string_view, 3> fields =
            posting.debit ? std::array{"Z_4"sv, "Z_5"sv, "Z_6"sv} : std::array{"Z_7"sv, "Z_8"sv, "Z_9"sv};
        tags_.open(out, POSTING_INDENT, fields[0]);
        append_amount(out, posting.amount, posting.broken_amount ? ',' : '.');
        tags_.close(out, fields[0]);
        if (currency != nullptr) {
            // Each posting is converted and rounded by itself, so the two sides may differ by some
            // hundredths in the foreign currency although they balance in złote.
            tags_.amount_field(out, POSTING_INDENT, fields[1], _in_currency(posting.amount, *currency));
            tags_.field(out, POSTING_INDENT, fields[2], currency->code);
            ++variety_.foreign_postings;
        }
        tags_.close_line(out, ENTRY_INDENT, "KontoZapis");

        (posting.debit ? sums_.debit : sums_.credit) += posting.amount;
        // A missing account has no turnover to add to, so its amount reaches the control sums but
        // not the chart. A writer that does not post leaves the chart as it is; otherwise a second
        // pass over the same entries would count their turnovers twice.
        if (post_to_chart_ && posting.missing_number == 0) (posting.debit ? account.debit : account.credit) += posting.amount;
    }
}

}  // namespace veltrona::bench
