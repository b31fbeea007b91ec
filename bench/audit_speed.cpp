// Speed of the accounting audit next to the parse of the same file: a generated document
// with 100,000 accounts in a three-level hierarchy and 1,000,000 postings in 500,000
// journal entries, written to a temporary file, parsed with parse_xml_file and audited.
// All amounts agree, so the audit makes every comparison and reports nothing.
//
//   build/bench/audit_speed [accounts [postings]]

#include "accounting/audit.h"
#include "model/result.h"
#include "platform/xml.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

long milliseconds_since(Clock::time_point start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Amounts are kept in grosze (integers) and written as złote with two decimals.
std::string amount(std::int64_t grosze) {
    const std::int64_t magnitude = grosze < 0 ? -grosze : grosze;
    const std::int64_t cents = magnitude % 100;
    return (grosze < 0 ? "-" : "") + std::to_string(magnitude / 100) + (cents < 10 ? ".0" : ".") +
           std::to_string(cents);
}

// A small deterministic generator, so that every run audits the same document.
struct Random {
    std::uint64_t state = 88172645463325252ULL;
    std::uint64_t next(std::uint64_t bound) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state % bound;
    }
};

struct Account {
    std::string code;
    int parent = -1;  // index in the chart; parents come before their children
    std::int64_t opening = 0;
    std::int64_t debit = 0;
    std::int64_t credit = 0;
    const char* statement_mark = "BABIII1c1_SPKR";  // S_12_1
    const char* tax_mark = "";                       // S_12_3
};

struct Entry {
    int debit_account;
    int credit_account;
    std::int64_t value;
};

constexpr int TOPS = 100;
constexpr int MIDS = 1000;

// Top accounts 100..199, ten mid-level accounts under each, the leaves spread over the mid ones.
std::vector<Account> make_chart(int count, Random& random) {
    std::vector<Account> chart;
    for (int t = 0; t < TOPS; ++t) chart.push_back({.code = std::to_string(100 + t)});
    for (int m = 0; m < MIDS; ++m) chart.push_back({.code = chart[m % TOPS].code + "-" + std::to_string(m / TOPS), .parent = m % TOPS});
    // Revenues (PD1, PD2) and costs (PD4, PD5) beside accounts without a tax mark.
    const char* tax_marks[] = {"PD1", "PD2", "PD4", "PD5", "", "", "", ""};
    const char* statement_marks[] = {"RPAI_RKAI_POZ", "RPGII_RKJII_POZ", "RPBIII", "RPHI_RKKI_POZ",
                                     "BABIII1c1_SPKR", "BABII3a_D12", "BPBIII3d_D12", "BABI1"};
    for (int leaf = 0; TOPS + MIDS + leaf < count; ++leaf) {
        const int mid = TOPS + leaf % MIDS;
        chart.push_back({.code = chart[mid].code + "-" + std::to_string(leaf / MIDS),
                         .parent = mid,
                         .opening = static_cast<std::int64_t>(random.next(10'000'000)),
                         .statement_mark = statement_marks[leaf % 8],
                         .tax_mark = tax_marks[leaf % 8]});
    }
    return chart;
}

// ZOiS7 records with marks of the official lists; a top account names itself in S_3.
std::string account_xml(const Account& a) {
    const std::int64_t closing = a.opening + a.debit - a.credit;
    const std::string parent = a.parent >= 0 ? a.code.substr(0, a.code.rfind('-')) : a.code;
    std::string xml = "    <ZOiS7>\n      <S_1>" + a.code + "</S_1>\n      <S_2>Konto " + a.code + "</S_2>\n";
    xml += "      <S_3>" + parent + "</S_3>\n";
    xml += "      <S_4>" + amount(a.opening) + "</S_4>\n      <S_5>0.00</S_5>\n";
    xml += "      <S_6>" + amount(a.debit) + "</S_6>\n      <S_7>" + amount(a.credit) + "</S_7>\n";
    xml += "      <S_8>" + amount(a.debit) + "</S_8>\n      <S_9>" + amount(a.credit) + "</S_9>\n";
    xml += "      <S_10>" + amount(closing > 0 ? closing : 0) + "</S_10>\n      <S_11>" +
           amount(closing < 0 ? -closing : 0) + "</S_11>\n      <S_12_1>" + a.statement_mark + "</S_12_1>\n";
    if (*a.tax_mark != '\0') xml += std::string("      <S_12_3>") + a.tax_mark + "</S_12_3>\n";
    return xml + "    </ZOiS7>\n";
}

std::string entry_xml(long number, const Entry& e, const std::vector<Account>& chart) {
    const std::string n = std::to_string(number), value = amount(e.value);
    const std::string day = "2024-03-" + std::to_string(10 + number % 18);
    return "  <Dziennik>\n    <D_1>" + n + "</D_1>\n    <D_2>OGOLNY</D_2>\n    <D_4>PK/" + n +
           "</D_4>\n    <D_5>PK</D_5>\n    <D_6>" + day + "</D_6>\n    <D_7>" + day + "</D_7>\n    <D_8>" + day +
           "</D_8>\n    <D_9>ksiegowa</D_9>\n    <D_10>Polecenie ksiegowania " + n + "</D_10>\n    <D_11>" + value +
           "</D_11>\n    <KontoZapis>\n      <Z_1>1</Z_1>\n      <Z_2>Wn</Z_2>\n      <Z_3>" +
           chart[e.debit_account].code + "</Z_3>\n      <Z_4>" + value +
           "</Z_4>\n    </KontoZapis>\n    <KontoZapis>\n      <Z_1>2</Z_1>\n      <Z_2>Ma</Z_2>\n      <Z_3>" +
           chart[e.credit_account].code + "</Z_3>\n      <Z_7>" + value + "</Z_7>\n    </KontoZapis>\n  </Dziennik>\n";
}

// Writes the document and returns the number of accounts written.
std::size_t write_document(const fs::path& path, int account_count, long posting_count) {
    Random random;
    std::vector<Account> chart = make_chart(account_count, random);
    const int first_leaf = TOPS + MIDS;
    const int leaves = static_cast<int>(chart.size()) - first_leaf;

    std::vector<Entry> entries(static_cast<std::size_t>(posting_count / 2));
    for (Entry& e : entries) {
        e = {first_leaf + static_cast<int>(random.next(leaves)), first_leaf + static_cast<int>(random.next(leaves)),
             static_cast<std::int64_t>(random.next(1'000'000)) + 1};
        chart[e.debit_account].debit += e.value;
        chart[e.credit_account].credit += e.value;
    }
    // Parents carry the sums of their children (children come after their parents).
    for (std::size_t i = chart.size(); i-- > 0;) {
        if (chart[i].parent < 0) continue;
        Account& parent = chart[chart[i].parent];
        parent.opening += chart[i].opening;
        parent.debit += chart[i].debit;
        parent.credit += chart[i].credit;
    }

    // RPD carries the net turnover of the marked leaves: revenues (PD1, PD2) credit minus
    // debit, costs (PD4, PD5) debit minus credit.
    std::int64_t rpd[4] = {0, 0, 0, 0};
    const std::string marks[4] = {"PD1", "PD2", "PD4", "PD5"};
    for (int i = first_leaf; i < static_cast<int>(chart.size()); ++i) {
        for (int g = 0; g < 4; ++g) {
            if (chart[i].tax_mark == marks[g]) rpd[g] += g < 2 ? chart[i].credit - chart[i].debit : chart[i].debit - chart[i].credit;
        }
    }

    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JPK xmlns=\"http://jpk.mf.gov.pl/wzor/2024/09/04/09041/\">\n"
           "  <Naglowek>\n    <DataOd>2024-01-01</DataOd>\n    <DataDo>2024-12-31</DataDo>\n  </Naglowek>\n  <ZOiS>\n";
    for (const Account& account : chart) out << account_xml(account);
    out << "  </ZOiS>\n";
    for (std::size_t i = 0; i < entries.size(); ++i) out << entry_xml(static_cast<long>(i) + 1, entries[i], chart);
    out << "  <RPD>\n    <K_1>" << amount(rpd[0]) << "</K_1>\n    <K_2>" << amount(rpd[1])
        << "</K_2>\n    <K_3>0.00</K_3>\n    <K_4>" << amount(rpd[2]) << "</K_4>\n    <K_5>" << amount(rpd[3])
        << "</K_5>\n    <K_6>0.00</K_6>\n    <K_7>0.00</K_7>\n    <K_8>0.00</K_8>\n  </RPD>\n</JPK>\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return chart.size();
}

// Removes the generated file on every way out of main.
struct RemoveOnExit {
    fs::path path;
    ~RemoveOnExit() {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int accounts = argc > 1 ? std::atoi(argv[1]) : 100'000;
    const long postings = argc > 2 ? std::atol(argv[2]) : 1'000'000;
    if (accounts < TOPS + MIDS + 1 || postings < 2) {
        std::fprintf(stderr, "usage: audit_speed [accounts > %d [postings >= 2]]\n", TOPS + MIDS);
        return 2;
    }
    RemoveOnExit file{fs::temp_directory_path() / ("veltrona-audit-speed-" + std::to_string(getpid()) + ".xml")};

    Clock::time_point start = Clock::now();
    const std::size_t written = write_document(file.path, accounts, postings);
    std::printf("document: %zu accounts, %ld postings, %ju bytes, generated in %ld ms\n", written, postings / 2 * 2,
                static_cast<std::uintmax_t>(fs::file_size(file.path)), milliseconds_since(start));

    start = Clock::now();
    veltrona::platform::XmlParseOutcome parsed = veltrona::platform::parse_xml_file(file.path);
    const long parse_ms = milliseconds_since(start);
    if (!parsed.document) {
        std::fprintf(stderr, "the generated document does not parse\n");
        return 1;
    }

    veltrona::model::FileResult result(file.path.string());
    result.header = veltrona::model::HeaderData{
        .DataOd = "2024-01-01", .DataDo = "2024-12-31", .RokDataOd = "2024-01-01", .RokDataDo = "2024-12-31"};
    start = Clock::now();
    veltrona::accounting::run_accounting_audit(veltrona::platform::XmlTreeCopy(xmlDocGetRootElement(parsed.document.get())).top(), result);
    const long audit_ms = milliseconds_since(start);

    std::printf("parse_xml_file:       %6ld ms\n", parse_ms);
    std::printf("run_accounting_audit: %6ld ms\n", audit_ms);
    std::printf("audit statistics: %s\n", result.accounting_json().dump().c_str());
    std::printf("findings: %zu, reconciliation rows: %lld\n", result.issues.size(),
                static_cast<long long>(result.reconciliation_total()));
    return 0;
}
