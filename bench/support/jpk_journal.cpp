#include "bench/support/jpk_journal.h"

#include <string_view>
#include <utility>

namespace veltrona::bench {
namespace {

using namespace std::string_view_literals;

struct Journal {
    std::string_view name;          // D_2
    std::string_view document;      // D_5 and the start of D_4
    bool with_contractor;           // D_3
    bool with_operation_date;       // D_6
    bool with_ksef_number;          // D_12
    std::string_view description;   // D_10
    std::string_view debit_text;    // Z_2 of debit postings
    std::string_view credit_text;   // Z_2 of credit postings
};

constexpr std::array<Journal, 4> JOURNALS = {{
    {"SPRZ", "FS", true, true, true, "Sprzedaż usług poligraficznych", "Należność od odbiorcy",
     "Przychód ze sprzedaży"},
    {"ZAK", "FZ", true, true, false, "Zakup materiałów i usług", "Koszt zakupu", "Zobowiązanie wobec dostawcy"},
    {"BANK", "WB", true, false, false, "Wyciąg bankowy – rozliczenie płatności", "Wpływ na rachunek bieżący",
     "Rozliczenie rozrachunku"},
    {"PK", "PK", false, false, false, "Polecenie księgowania – przeksięgowanie", "Przeksięgowanie Wn",
     "Przeksięgowanie Ma"},
}};

constexpr std::array<std::string_view, 3> OPERATORS = {"anowak", "jkowal", "mwisniewska"};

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

void _append_date_field(std::string& out, std::string_view name, Day day) {
    open_tag(out, ENTRY_INDENT, name);
    _append_date(out, day, true);
    close_tag(out, name);
}

void _append_hex(std::string& out, std::uint64_t value, int digits) {
    constexpr std::string_view HEX = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += HEX[(value >> shift) & 0xF];
}

}  // namespace

JournalWriter::JournalWriter(JournalShape shape, Chart& chart, bool post_to_chart)
    : shape_(std::move(shape)), chart_(chart), post_to_chart_(post_to_chart), random_(shape_.seed) {
    postings_.reserve(shape_.postings_per_entry);
}

void JournalWriter::make_postings() {
    const std::uint32_t count = shape_.postings_per_entry;
    const std::uint32_t debits = count / 2;
    const std::uint32_t credits = count - debits;
    postings_.clear();
    std::int64_t total = 0;
    for (std::uint32_t i = 0; i < debits; ++i) {
        const std::size_t account = chart_.leaves[random_.below(chart_.leaves.size())];
        const std::int64_t amount = 1 + static_cast<std::int64_t>(random_.below(2'000'000));
        postings_.push_back({account, amount, true});
        total += amount;
    }
    // Every credit posting needs at least one grosz.
    if (total < credits) {
        postings_.front().amount += credits - total;
        total = credits;
    }
    std::int64_t left = total;
    for (std::uint32_t i = 0; i < credits; ++i) {
        const std::size_t account = chart_.leaves[random_.below(chart_.leaves.size())];
        const std::int64_t others = credits - 1 - i;  // each still needs a grosz
        const std::int64_t amount =
            i + 1 == credits ? left : 1 + static_cast<std::int64_t>(random_.below(static_cast<std::uint64_t>(left - others)));
        postings_.push_back({account, amount, false});
        left -= amount;
    }
    if (shape_.error_density <= 0) return;
    for (Posting& posting : postings_) {
        if (random_.unit() < shape_.error_density) spoil(posting);
    }
}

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
            posting.missing_number = ++errors_.missing_accounts;
            break;
    }
}

void JournalWriter::append_entry(std::string& out) {
    const std::size_t journal_index = random_.below(JOURNALS.size());
    const Journal& journal = JOURNALS[journal_index];
    const std::uint64_t number_in_journal = ++last_numbers_[journal_index];
    const std::uint64_t booking_day = random_.below(366);
    const std::uint64_t document_day = booking_day - std::min<std::uint64_t>(booking_day, random_.below(6));
    const std::uint64_t operation_day = document_day - std::min<std::uint64_t>(document_day, random_.below(4));
    const std::string_view operator_code = OPERATORS[random_.below(OPERATORS.size())];
    const std::uint64_t ksef_middle = random_.next() & 0xFFFF'FFFF'FFFFULL;
    const std::uint64_t ksef_end = random_.below(256);
    make_postings();

    std::int64_t entry_amount = 0;
    for (const Posting& posting : postings_) {
        if (posting.debit) entry_amount += posting.amount;
    }

    out += "  <tns:Dziennik>\n"sv;
    append_number_field(out, ENTRY_INDENT, "D_1", journal_index * NUMBERS_PER_JOURNAL + number_in_journal);
    append_field(out, ENTRY_INDENT, "D_2", journal.name);
    if (journal.with_contractor && shape_.contractors > 0) {
        open_tag(out, ENTRY_INDENT, "D_3");
        out += 'K';
        append_number(out, contractor_turn_++ % shape_.contractors + 1, 6);
        close_tag(out, "D_3");
    }
    open_tag(out, ENTRY_INDENT, "D_4");
    out += journal.document;
    out += '/';
    append_number(out, number_in_journal);
    out += "/2024"sv;
    close_tag(out, "D_4");
    append_field(out, ENTRY_INDENT, "D_5", journal.document);
    if (journal.with_operation_date) _append_date_field(out, "D_6", _day_of_2024(operation_day));
    _append_date_field(out, "D_7", _day_of_2024(document_day));
    _append_date_field(out, "D_8", _day_of_2024(booking_day));
    append_field(out, ENTRY_INDENT, "D_9", operator_code);
    append_field(out, ENTRY_INDENT, "D_10", journal.description);
    append_amount_field(out, ENTRY_INDENT, "D_11", entry_amount);
    if (journal.with_ksef_number) {
        open_tag(out, ENTRY_INDENT, "D_12");
        out += shape_.subject_nip;
        out += '-';
        _append_date(out, _day_of_2024(document_day), false);
        out += '-';
        _append_hex(out, ksef_middle, 12);
        out += '-';
        _append_hex(out, ksef_end, 2);
        close_tag(out, "D_12");
    }
    append_postings(out, journal.debit_text, journal.credit_text);
    out += "  </tns:Dziennik>\n"sv;

    ++sums_.entries;
    sums_.entry_amounts += entry_amount;
    sums_.postings += postings_.size();
}

void JournalWriter::append_postings(std::string& out, std::string_view debit_text, std::string_view credit_text) {
    std::uint64_t number = 0;
    for (const Posting& posting : postings_) {
        Account& account = chart_.accounts[posting.account];
        out += "    <tns:KontoZapis>\n"sv;
        append_number_field(out, POSTING_INDENT, "Z_1", ++number);
        append_field(out, POSTING_INDENT, "Z_2", posting.debit ? debit_text : credit_text);
        open_tag(out, POSTING_INDENT, "Z_3");
        if (posting.missing_number != 0) {
            out += "BRAK-"sv;
            append_number(out, posting.missing_number);
        } else {
            out += account.code;
        }
        close_tag(out, "Z_3");
        const std::string_view field = posting.debit ? "Z_4" : "Z_7";
        open_tag(out, POSTING_INDENT, field);
        append_amount(out, posting.amount, posting.broken_amount ? ',' : '.');
        close_tag(out, field);
        out += "    </tns:KontoZapis>\n"sv;

        (posting.debit ? sums_.debit : sums_.credit) += posting.amount;
        if (post_to_chart_ && posting.missing_number == 0) (posting.debit ? account.debit : account.credit) += posting.amount;
    }
}

}  // namespace veltrona::bench
