#include "bench/support/jpk_generator.h"

#include "bench/support/buffered_output.h"
#include "bench/support/jpk_chart.h"
#include "bench/support/jpk_tax_marks.h"

#include <array>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace veltrona::bench {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view SUBJECT_NIP = "6772314807";
constexpr std::uint64_t DAYS_OF_2024 = 366;
// More than an account record grows when its turnovers and balances get their amounts.
constexpr std::uint64_t GROWTH_MARGIN_PER_ACCOUNT = 64;

// DataOd and DataDo come between DataWytworzeniaJPK and RokDataOd: the file's period.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> HEADER_FIELDS_BEFORE_PERIOD = {{
    {"WariantFormularza", "1"},
    {"CelZlozenia", "1"},
    {"DataWytworzeniaJPK", "2025-03-14T09:30:00Z"},
}};
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> HEADER_FIELDS_AFTER_PERIOD = {{
    {"RokDataOd", "2024-01-01"},
    {"RokDataDo", "2024-12-31"},
    {"DomyslnyKodWaluty", "PLN"},
    {"KodUrzedu", "1228"},
}};

// Children of AdresPol, in the etd: namespace (the element itself is in the main one).
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> ADDRESS_FIELDS = {{
    {"KodKraju", "PL"},
    {"Wojewodztwo", "małopolskie"},
    {"Powiat", "Kraków"},
    {"Gmina", "Kraków"},
    {"Ulica", "Zabłocie"},
    {"NrDomu", "12"},
    {"NrLokalu", "4"},
    {"Miejscowosc", "Kraków"},
    {"KodPocztowy", "30-701"},
}};

struct Period {
    std::string from;  // DataOd
    std::string to;    // DataDo
};

void _write_prelude(const Tags& tags, const Period& period, std::string& out) {
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<"sv;
    out += tags.prefix();
    out += "JPK "sv;
    out += tags.declaration();
    out += "=\""sv;
    out += MAIN_NAMESPACE;
    out += "\" xmlns:etd=\""sv;
    out += ETD_NAMESPACE;
    out += "\">\n"sv;

    tags.open_line(out, "  ", "Naglowek");
    // The name is followed by the two fixed attributes of the start tag.
    tags.open(out, "    ", R"x(KodFormularza kodSystemowy="JPK_KR_PD (1)" wersjaSchemy="1-1")x");
    out += "JPK_KR_PD"sv;
    tags.close(out, "KodFormularza");
    for (const auto& [name, value] : HEADER_FIELDS_BEFORE_PERIOD) tags.field(out, "    ", name, value);
    tags.field(out, "    ", "DataOd", period.from);
    tags.field(out, "    ", "DataDo", period.to);
    for (const auto& [name, value] : HEADER_FIELDS_AFTER_PERIOD) tags.field(out, "    ", name, value);
    tags.close_line(out, "  ", "Naglowek");

    tags.open_line(out, "  ", "Podmiot1");
    tags.open_line(out, "    ", "IdentyfikatorPodmiotu");
    append_etd_field(out, "      ", "NIP", SUBJECT_NIP);
    append_etd_field(out, "      ", "PelnaNazwa", "Drukarnia Wisła Sp. z o.o.");
    append_etd_field(out, "      ", "REGON", "362145784");
    tags.close_line(out, "    ", "IdentyfikatorPodmiotu");
    tags.open_line(out, "    ", "Adres");
    tags.open_line(out, "      ", "AdresPol");
    for (const auto& [name, value] : ADDRESS_FIELDS) append_etd_field(out, "        ", name, value);
    tags.close_line(out, "      ", "AdresPol");
    tags.close_line(out, "    ", "Adres");
    tags.close_line(out, "  ", "Podmiot1");
}

// A valid Polish NIP: nine random digits (the first not 0) and their check digit.
std::string _polish_nip(Random& random) {
    constexpr std::array<int, 9> WEIGHTS = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    while (true) {
        std::string nip;
        int sum = 0;
        for (std::size_t i = 0; i < WEIGHTS.size(); ++i) {
            const int digit = i == 0 ? 1 + static_cast<int>(random.below(9)) : static_cast<int>(random.below(10));
            nip += static_cast<char>('0' + digit);
            sum += WEIGHTS[i] * digit;
        }
        if (sum % 11 == 10) continue;
        nip += static_cast<char>('0' + sum % 11);
        return nip;
    }
}

// Nine of ten contractors are Polish; the others German with a VAT number.
void _write_contractors(std::uint32_t count, std::uint64_t seed, const Tags& tags, BufferedOutput& out) {
    Random random(seed ^ 0xC0FFEEULL);
    constexpr std::string_view INDENT = "    ";
    for (std::uint32_t i = 1; i <= count; ++i) {
        std::string& text = out.buffer();
        tags.open_line(text, "  ", "Kontrahent");
        tags.open(text, INDENT, "T_1");
        text += 'K';
        append_number(text, i, 6);
        tags.close(text, "T_1");
        if (i % 10 == 0) {
            tags.field(text, INDENT, "T_2", "DE");
            tags.open(text, INDENT, "T_3");
            text += "DE"sv;
            append_number(text, 100'000'000 + random.below(900'000'000));
            tags.close(text, "T_3");
        } else {
            tags.field(text, INDENT, "T_2", "PL");
            tags.field(text, INDENT, "T_3", _polish_nip(random));
        }
        tags.close_line(text, "  ", "Kontrahent");
        out.record_done();
    }
}

void _write_chart(const Chart& chart, const Tags& tags, BufferedOutput& out) {
    tags.open_line(out.buffer(), "  ", "ZOiS");
    for (const Account& account : chart.accounts) {
        append_account(out.buffer(), account, tags);
        out.record_done();
    }
    tags.close_line(out.buffer(), "  ", "ZOiS");
}

void _write_control(const ControlSums& sums, const Tags& tags, std::string& out) {
    constexpr std::string_view INDENT = "    ";
    tags.open_line(out, "  ", "Ctrl");
    tags.number_field(out, INDENT, "C_1", sums.entries);
    tags.amount_field(out, INDENT, "C_2", sums.entry_amounts);
    tags.number_field(out, INDENT, "C_3", sums.postings);
    tags.amount_field(out, INDENT, "C_4", sums.debit);
    tags.amount_field(out, INDENT, "C_5", sums.credit);
    tags.close_line(out, "  ", "Ctrl");
}

// K_1..K_6: the net turnover of the leaves whose tax mark is in group PD1..PD6 (the mark,
// its numbered variants and its off-balance ones): revenues (PD1 to PD3) credit minus
// debit, costs (PD4 to PD6) debit minus credit. K_7 and K_8 are amounts kept outside the
// books, of which a generated ledger has none.
void _write_income_tax(const Chart& chart, const Tags& tags, std::string& out) {
    constexpr std::array<std::string_view, 6> GROUPS = {"PD1", "PD2", "PD3", "PD4", "PD5", "PD6"};
    constexpr std::array<std::string_view, 8> FIELDS = {"K_1", "K_2", "K_3", "K_4", "K_5", "K_6", "K_7", "K_8"};
    std::array<std::int64_t, FIELDS.size()> values{};
    for (std::size_t index : chart.leaves) {
        const Account& account = chart.accounts[index];
        for (std::size_t group = 0; group < GROUPS.size(); ++group) {
            if (!in_mark_group(account.tax_mark, GROUPS[group])) continue;
            const std::int64_t net = cumulative_credit(account) - cumulative_debit(account);
            values[group] += group < 3 ? net : -net;
        }
    }
    tags.open_line(out, "  ", "RPD");
    for (std::size_t field = 0; field < FIELDS.size(); ++field) tags.amount_field(out, "    ", FIELDS[field], values[field]);
    tags.close_line(out, "  ", "RPD");
}

void _write_end(const Tags& tags, std::string& out) {
    out += "</"sv;
    out += tags.prefix();
    out += "JPK>\n"sv;
}

void _write_rest(const Chart& chart, const ControlSums& sums, const Tags& tags, BufferedOutput& out) {
    _write_chart(chart, tags, out);
    _write_control(sums, tags, out.buffer());
    _write_income_tax(chart, tags, out.buffer());
    _write_end(tags, out.buffer());
}

// Bytes of everything but the prelude, the contractors and the journal, once the
// turnovers posted so far are rolled up. Amounts only grow their texts, so the value
// with no postings is a lower bound.
std::uint64_t _rest_bytes(Chart chart, const ControlSums& sums, const Tags& tags) {
    roll_up(chart);
    BufferedOutput counted(std::nullopt);
    _write_rest(chart, sums, tags, counted);
    return counted.bytes();
}

// The first day of period `index` of `count`: whole months when they split evenly (as books
// are sent by month or quarter), the days split evenly otherwise.
std::uint64_t _period_start(std::size_t index, std::size_t count) {
    constexpr std::array<std::uint64_t, 13> MONTH_STARTS = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
    if (12 % count == 0) return MONTH_STARTS[index * (12 / count)];
    return DAYS_OF_2024 * index / count;
}

// One file: the period's entries, measured first, then written.
GeneratorStatistics _write_file(const GeneratorOptions& options, const Tags& tags, const Period& period, Chart& chart,
                                JournalWriter& planned, JournalWriter& journal, const std::filesystem::path& path) {
    // First pass: entries are measured, not written, and their amounts reach the chart,
    // which the document lists before the journal.
    BufferedOutput measured(std::nullopt);
    _write_prelude(tags, period, measured.buffer());
    _write_contractors(options.contractors, options.journal.seed, tags, measured);
    auto add_entries_until = [&](auto done) {
        do {
            planned.append_entry(measured.buffer());
            measured.record_done();
        } while (!done());
    };
    if (options.target_bytes) {
        // The chart's amounts, and so its size, grow with the postings: each round fills the
        // gap left but a margin for that growth (all of it once within the margin) and
        // measures the chart again, so the file ends just above the target.
        const std::uint64_t target = *options.target_bytes;
        const std::uint64_t margin = GROWTH_MARGIN_PER_ACCOUNT * chart.accounts.size();
        while (true) {
            const std::uint64_t size = measured.bytes() + _rest_bytes(chart, planned.sums(), tags);
            if (size >= target) break;
            const std::uint64_t gap = target - size;
            const std::uint64_t goal = measured.bytes() + (gap > margin ? gap - margin : gap);
            add_entries_until([&] { return measured.bytes() >= goal; });
        }
        if (planned.sums().entries == 0) add_entries_until([] { return true; });
    } else {
        add_entries_until([&] { return planned.sums().entries >= options.entries; });
    }
    const std::uint64_t expected_bytes = measured.bytes() + _rest_bytes(chart, planned.sums(), tags);
    roll_up(chart);

    // Second pass: the same entries, written.
    BufferedOutput out(path);
    _write_prelude(tags, period, out.buffer());
    _write_contractors(options.contractors, options.journal.seed, tags, out);
    _write_chart(chart, tags, out);
    while (journal.sums().entries < planned.sums().entries) {
        journal.append_entry(out.buffer());
        out.record_done();
    }
    _write_control(journal.sums(), tags, out.buffer());
    _write_income_tax(chart, tags, out.buffer());
    _write_end(tags, out.buffer());
    out.close();
    if (!(journal.sums() == planned.sums()) || out.bytes() != expected_bytes) {
        throw std::logic_error("the written document differs from the measured one");
    }

    return {.bytes = out.bytes(),
            .accounts = chart.accounts.size(),
            .leaves = chart.leaves.size(),
            .off_balance_leaves = chart.off_balance_leaves.size(),
            .sums = journal.sums(),
            .errors = journal.errors(),
            .variety = journal.variety()};
}

}  // namespace

GeneratorStatistics write_jpk(const GeneratorOptions& options, const std::filesystem::path& path) {
    return write_jpk_series(options, {path}).front();
}

std::vector<GeneratorStatistics> write_jpk_series(const GeneratorOptions& options,
                                                  const std::vector<std::filesystem::path>& paths) {
    if (options.accounts < 3) throw std::invalid_argument("at least 3 accounts are needed");
    if (options.journal.postings_per_entry < 2) throw std::invalid_argument("an entry needs at least 2 postings");
    if (paths.empty() || paths.size() > DAYS_OF_2024) throw std::invalid_argument("from 1 to 366 files");
    JournalShape shape = options.journal;
    shape.contractors = options.contractors;
    shape.subject_nip = std::string(SUBJECT_NIP);
    const Tags tags(options.namespace_style);

    Random chart_random(options.journal.seed ^ 0xACC0'0117ULL);
    Chart chart = make_chart(options.accounts, chart_random);
    // Two writers that draw the same entries: one measures and posts to the chart, the other
    // writes. Both go on from file to file, so entry numbers continue.
    JournalWriter planned(shape, chart, tags, true);
    JournalWriter journal(shape, chart, tags, false);
    std::vector<GeneratorStatistics> written;
    for (std::size_t file = 0; file < paths.size(); ++file) {
        const std::uint64_t first_day = _period_start(file, paths.size());
        const std::uint64_t end_day = _period_start(file + 1, paths.size());
        const Period period{date_of_2024(first_day), date_of_2024(end_day - 1)};
        if (file > 0) start_next_period(chart);
        planned.start_period(first_day, end_day - first_day);
        journal.start_period(first_day, end_day - first_day);
        written.push_back(_write_file(options, tags, period, chart, planned, journal, paths[file]));
    }
    return written;
}

}  // namespace veltrona::bench
