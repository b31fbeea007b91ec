#include "bench/support/jpk_generator.h"

#include "bench/support/buffered_output.h"
#include "bench/support/jpk_chart.h"
#include "bench/support/jpk_text.h"

#include <array>
#include <stdexcept>
#include <string_view>

namespace veltrona::bench {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view SUBJECT_NIP = "6772314807";
// More than an account record grows when its turnovers and balances get their amounts.
constexpr std::uint64_t GROWTH_MARGIN_PER_ACCOUNT = 64;

constexpr std::string_view PRELUDE =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<tns:JPK xmlns:tns=\"http://jpk.mf.gov.pl/wzor/2024/09/04/09041/\">\n"
    "  <tns:Naglowek>\n"
    "    <tns:KodFormularza kodSystemowy=\"JPK_KR_PD (1)\" wersjaSchemy=\"1-1\">JPK_KR_PD</tns:KodFormularza>\n"
    "    <tns:WariantFormularza>1</tns:WariantFormularza>\n"
    "    <tns:CelZlozenia>1</tns:CelZlozenia>\n"
    "    <tns:DataWytworzeniaJPK>2025-03-14T09:30:00Z</tns:DataWytworzeniaJPK>\n"
    "    <tns:DataOd>2024-01-01</tns:DataOd>\n"
    "    <tns:DataDo>2024-12-31</tns:DataDo>\n"
    "    <tns:RokDataOd>2024-01-01</tns:RokDataOd>\n"
    "    <tns:RokDataDo>2024-12-31</tns:RokDataDo>\n"
    "    <tns:DomyslnyKodWaluty>PLN</tns:DomyslnyKodWaluty>\n"
    "    <tns:KodUrzedu>1228</tns:KodUrzedu>\n"
    "  </tns:Naglowek>\n"
    "  <tns:Podmiot1>\n"
    "    <tns:IdentyfikatorPodmiotu>\n"
    "      <tns:NIP>6772314807</tns:NIP>\n"
    "      <tns:PelnaNazwa>Drukarnia Wisła Sp. z o.o.</tns:PelnaNazwa>\n"
    "      <tns:REGON>362145784</tns:REGON>\n"
    "    </tns:IdentyfikatorPodmiotu>\n"
    "    <tns:Adres>\n"
    "      <tns:AdresPol>\n"
    "        <tns:KodKraju>PL</tns:KodKraju>\n"
    "        <tns:Wojewodztwo>małopolskie</tns:Wojewodztwo>\n"
    "        <tns:Powiat>Kraków</tns:Powiat>\n"
    "        <tns:Gmina>Kraków</tns:Gmina>\n"
    "        <tns:Ulica>Zabłocie</tns:Ulica>\n"
    "        <tns:NrDomu>12</tns:NrDomu>\n"
    "        <tns:NrLokalu>4</tns:NrLokalu>\n"
    "        <tns:Miejscowosc>Kraków</tns:Miejscowosc>\n"
    "        <tns:KodPocztowy>30-701</tns:KodPocztowy>\n"
    "        <tns:Poczta>Kraków</tns:Poczta>\n"
    "      </tns:AdresPol>\n"
    "    </tns:Adres>\n"
    "  </tns:Podmiot1>\n";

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
void _write_contractors(std::uint32_t count, std::uint64_t seed, BufferedOutput& out) {
    Random random(seed ^ 0xC0FFEEULL);
    constexpr std::string_view INDENT = "    ";
    for (std::uint32_t i = 1; i <= count; ++i) {
        std::string& text = out.buffer();
        text += "  <tns:Kontrahent>\n"sv;
        open_tag(text, INDENT, "T_1");
        text += 'K';
        append_number(text, i, 6);
        close_tag(text, "T_1");
        if (i % 10 == 0) {
            append_field(text, INDENT, "T_2", "DE");
            open_tag(text, INDENT, "T_3");
            text += "DE"sv;
            append_number(text, 100'000'000 + random.below(900'000'000));
            close_tag(text, "T_3");
        } else {
            append_field(text, INDENT, "T_2", "PL");
            append_field(text, INDENT, "T_3", _polish_nip(random));
        }
        text += "  </tns:Kontrahent>\n"sv;
        out.record_done();
    }
}

void _write_chart(const Chart& chart, BufferedOutput& out) {
    out.buffer() += "  <tns:ZOiS>\n"sv;
    for (const Account& account : chart.accounts) {
        append_account(out.buffer(), account);
        out.record_done();
    }
    out.buffer() += "  </tns:ZOiS>\n"sv;
}

void _write_control(const ControlSums& sums, std::string& out) {
    constexpr std::string_view INDENT = "    ";
    out += "  <tns:Ctrl>\n"sv;
    append_number_field(out, INDENT, "C_1", sums.entries);
    append_amount_field(out, INDENT, "C_2", sums.entry_amounts);
    append_number_field(out, INDENT, "C_3", sums.postings);
    append_amount_field(out, INDENT, "C_4", sums.debit);
    append_amount_field(out, INDENT, "C_5", sums.credit);
    out += "  </tns:Ctrl>\n"sv;
}

// K_1, K_2: revenues of the leaves marked PD1, PD2 (credit minus debit); K_4, K_5:
// costs of those marked PD4, PD5 (debit minus credit); K_6/K_7 income or loss, K_8 a
// 19% tax on the income in whole złote.
void _write_income_tax(const Chart& chart, std::string& out) {
    std::int64_t revenue_pd1 = 0, revenue_pd2 = 0, cost_pd4 = 0, cost_pd5 = 0;
    for (std::size_t index : chart.leaves) {
        const Account& account = chart.accounts[index];
        const std::string_view mark = account.kind->tax_mark;
        if (mark == "PD1") revenue_pd1 += account.credit - account.debit;
        if (mark == "PD2") revenue_pd2 += account.credit - account.debit;
        if (mark == "PD4") cost_pd4 += account.debit - account.credit;
        if (mark == "PD5") cost_pd5 += account.debit - account.credit;
    }
    const std::int64_t result = revenue_pd1 + revenue_pd2 - cost_pd4 - cost_pd5;
    const std::int64_t income = result > 0 ? result : 0;
    constexpr std::string_view INDENT = "    ";
    out += "  <tns:RPD>\n"sv;
    append_amount_field(out, INDENT, "K_1", revenue_pd1);
    append_amount_field(out, INDENT, "K_2", revenue_pd2);
    append_amount_field(out, INDENT, "K_3", 0);
    append_amount_field(out, INDENT, "K_4", cost_pd4);
    append_amount_field(out, INDENT, "K_5", cost_pd5);
    append_amount_field(out, INDENT, "K_6", income);
    append_amount_field(out, INDENT, "K_7", result < 0 ? -result : 0);
    append_amount_field(out, INDENT, "K_8", income * 19 / 100 / 100 * 100);
    out += "  </tns:RPD>\n"sv;
}

void _write_rest(const Chart& chart, const ControlSums& sums, BufferedOutput& out) {
    _write_chart(chart, out);
    _write_control(sums, out.buffer());
    _write_income_tax(chart, out.buffer());
    out.buffer() += "</tns:JPK>\n"sv;
}

// Bytes of everything but the prelude, the contractors and the journal, once the
// turnovers posted so far are rolled up. Amounts only grow their texts, so the value
// with no postings is a lower bound.
std::uint64_t _rest_bytes(Chart chart, const ControlSums& sums) {
    roll_up(chart);
    BufferedOutput counted(std::nullopt);
    _write_rest(chart, sums, counted);
    return counted.bytes();
}

}  // namespace

GeneratorStatistics write_jpk(const GeneratorOptions& options, const std::filesystem::path& path) {
    if (options.accounts < 3) throw std::invalid_argument("at least 3 accounts are needed");
    if (options.journal.postings_per_entry < 2) throw std::invalid_argument("an entry needs at least 2 postings");
    JournalShape shape = options.journal;
    shape.contractors = options.contractors;
    shape.subject_nip = std::string(SUBJECT_NIP);

    Random chart_random(options.journal.seed ^ 0xACC0'0117ULL);
    Chart chart = make_chart(options.accounts, chart_random);

    // First pass: entries are measured, not written, and their amounts reach the chart,
    // which the document lists before the journal.
    BufferedOutput measured(std::nullopt);
    measured.buffer() += PRELUDE;
    _write_contractors(options.contractors, options.journal.seed, measured);
    JournalWriter planned(shape, chart, true);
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
            const std::uint64_t size = measured.bytes() + _rest_bytes(chart, planned.sums());
            if (size >= target) break;
            const std::uint64_t gap = target - size;
            const std::uint64_t goal = measured.bytes() + (gap > margin ? gap - margin : gap);
            add_entries_until([&] { return measured.bytes() >= goal; });
        }
        if (planned.sums().entries == 0) add_entries_until([] { return true; });
    } else {
        add_entries_until([&] { return planned.sums().entries >= options.entries; });
    }
    const std::uint64_t expected_bytes = measured.bytes() + _rest_bytes(chart, planned.sums());
    roll_up(chart);

    // Second pass: the same entries, written.
    BufferedOutput out(path);
    out.buffer() += PRELUDE;
    _write_contractors(options.contractors, options.journal.seed, out);
    _write_chart(chart, out);
    JournalWriter journal(shape, chart, false);
    while (journal.sums().entries < planned.sums().entries) {
        journal.append_entry(out.buffer());
        out.record_done();
    }
    _write_control(journal.sums(), out.buffer());
    _write_income_tax(chart, out.buffer());
    out.buffer() += "</tns:JPK>\n"sv;
    out.close();
    if (!(journal.sums() == planned.sums()) || out.bytes() != expected_bytes) {
        throw std::logic_error("the written document differs from the measured one");
    }

    return {.bytes = out.bytes(),
            .accounts = chart.accounts.size(),
            .leaves = chart.leaves.size(),
            .sums = journal.sums(),
            .errors = journal.errors()};
}

}  // namespace veltrona::bench
