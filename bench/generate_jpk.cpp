// Writes a JPK_KR_PD file for measurements, valid against the official schema
// (schemas/jpk_kr_pd_1-1/local/Schemat_JPK_KR_PD(1)_v1-1.xsd) and consistent in all its
// sums unless errors are asked for. Prints what it wrote as "name value" lines.
//
//   build/bench/generate_jpk --out FILE [--size-mb MB | --entries N] [--accounts N]
//       [--contractors N] [--postings N] [--seed N] [--prefix tns|default]
//       [--error-density F] [--error-kinds amount,unbalanced,account] [--files N]

#include "bench/support/jpk_generator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>
#include <algorithm>

namespace {

namespace fs = std::filesystem;
using veltrona::bench::ErrorKind;
using veltrona::bench::NamespaceStyle;

// Goes to stdout with exit code 0 for --help and to stderr after a message for a bad command line.
// The defaults and limits in it are plain text, so a change to the checks in parse or to the
// defaults of the option structs has to be repeated here.
constexpr const char* USAGE =
    "usage: generate_jpk --out FILE [options]\n"
    "Writes a JPK_KR_PD(1) file valid against the official schema\n"
    "(schemas/jpk_kr_pd_1-1/local/Schemat_JPK_KR_PD(1)_v1-1.xsd) when no errors are asked for:\n"
    "ZOiS7 accounts with official marks, balanced entries (some in EUR, USD, ...; sales with a\n"
    "KSeF number; a few 512-character descriptions) and, once the chart has 120 accounts,\n"
    "off-balance entries of one one-sided posting on an account marked PD*_PB or PD*_PB_n.\n"
    "  --size-mb MB          add journal entries until the file has at least MB * 1,000,000 bytes\n"
    "  --entries N           write exactly N journal entries instead (default 1000)\n"
    "  --accounts N          accounts in the chart, about 1/40 top, 1/8 middle, the rest leaves (default 1000, min 3)\n"
    "  --contractors N       contractors, referenced in turn by the entries; any left over\n"
    "                        are reported as unreferenced (default 200)\n"
    "  --postings N          postings per balanced journal entry (default 3, min 2); an\n"
    "                        off-balance entry has one\n"
    "  --seed N              random seed (default 1)\n"
    "  --prefix tns|default  how the main namespace is written: tns (elements tns:Name, the\n"
    "                        default) or default (declared with xmlns=, elements without a\n"
    "                        prefix); etd: elements always carry their prefix\n"
    "  --error-density F     fraction of the postings of balanced entries that carry an error,\n"
    "                        0..1 (default 0)\n"
    "  --error-kinds LIST    comma-separated, taking turns: amount (decimal comma, not valid\n"
    "                        against the schema), unbalanced (entry off by 1.00), account\n"
    "                        (missing from the chart); default all three\n"
    "  --files N             the year as N consecutive files (1..366) that continue each other:\n"
    "                        FILE's name with _01, _02, ... before its extension; each file has\n"
    "                        the size or number of entries asked for (default 1)\n";

// Being [[noreturn]], it lets the parsing helpers below end with a call to it instead of a return
// value. Exit code 2 marks a bad command line; a failed generation ends with 1.
[[noreturn]] void fail_usage(const std::string& message) {
    std::fprintf(stderr, "generate_jpk: %s\n%s", message.c_str(), USAGE);
    std::exit(2);
}

// The whole text has to be a number: stoull stops at the first foreign character, so "12x" gives
// used = 2 with a size of 3 and is refused. Empty and too large texts make stoull throw and reach
// the same message.
std::uint64_t whole_number(std::string_view name, const std::string& text) {
    std::size_t used = 0;
    try {
        const unsigned long long value = std::stoull(text, &used);
        // stoull accepts a minus sign and wraps the value around, so "-1" would otherwise become
        // the largest 64-bit number.
        if (used == text.size() && text[0] != '-') return value;
    } catch (const std::exception&) {
    }
    fail_usage(std::string(name) + " needs a whole number, not '" + text + "'");
}

// Works like whole_number but accepts fractions and exponents, such as "0.05" or "1e3". A decimal
// comma is refused, since in "0,5" the conversion stops after the 0. NaN is refused too, because
// NaN >= 0 is false.
double real_number(std::string_view name, const std::string& text) {
    std::size_t used = 0;
    try {
        const double value = std::stod(text, &used);
        if (used == text.size() && value >= 0) return value;
    } catch (const std::exception&) {
    }
    fail_usage(std::string(name) + " needs a number of at least 0, not '" + text + "'");
}

// Keeps the order and any repeats of the list.
std::vector<ErrorKind> error_kinds(const std::string& list) {
    std::vector<ErrorKind> kinds;
    std::size_t start = 0;
    // The <= matters for a trailing comma: in "amount," start reaches 7, the size of the list, and
    // one more round sees an empty name, which is refused like any unknown one. An empty list
    // fails the same way, so the result holds at least one kind.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string_view name = std::string_view(list).substr(start, end - start);
        if (name == "amount") kinds.push_back(ErrorKind::broken_amount);
        else if (name == "unbalanced") kinds.push_back(ErrorKind::unbalanced_entry);
        else if (name == "account") kinds.push_back(ErrorKind::missing_account);
        else fail_usage("unknown error kind '" + std::string(name) + "'");
        // Steps over the comma. After the last name end is list.size(), so start becomes size + 1
        // and the loop stops.
        start = end + 1;
    }
    return kinds;
}

NamespaceStyle namespace_style(const std::string& name) {
    if (name == "tns") return NamespaceStyle::prefixed;
    if (name == "default") return NamespaceStyle::default_namespace;
    fail_usage("--prefix is tns or default, not '" + name + "'");
}

// The file count stands apart from the generator options because it only decides how many paths
// are made and which of the two write functions main ends up calling.
struct Arguments {
    fs::path out;
    std::uint64_t files = 1;
    veltrona::bench::GeneratorOptions options;
};

// Only reads values in the loop and checks limits and combinations after it, so options may come
// in any order and a repeated option is judged by its last value.
Arguments parse(int argc, char** argv) {
    Arguments arguments;
    auto& options = arguments.options;
    // Set before the loop so that --error-kinds replaces the full list instead of adding to it.
    options.journal.error_kinds = {ErrorKind::broken_amount, ErrorKind::unbalanced_entry, ErrorKind::missing_account};
    // The number of entries has a default, so its value can't tell whether --entries was given;
    // this flag can.
    bool counted = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (name == "-h" || name == "--help") {
            std::fputs(USAGE, stdout);
            std::exit(0);
        }
        // Help was handled above because it takes no value; every other option takes exactly one,
        // which the ++i below consumes. A value is therefore never read as an option name, even if
        // it starts with dashes.
        if (i + 1 >= argc) fail_usage(std::string(name) + " needs a value");
        const std::string value = argv[++i];
        if (name == "--out") arguments.out = value;
        else if (name == "--size-mb") options.target_bytes = static_cast<std::uint64_t>(real_number(name, value) * 1e6);
        else if (name == "--entries") options.entries = whole_number(name, value), counted = true;
        else if (name == "--accounts") options.accounts = static_cast<std::uint32_t>(whole_number(name, value));
        else if (name == "--contractors") options.contractors = static_cast<std::uint32_t>(whole_number(name, value));
        else if (name == "--postings") options.journal.postings_per_entry = static_cast<std::uint32_t>(whole_number(name, value));
        else if (name == "--seed") options.journal.seed = whole_number(name, value);
        else if (name == "--prefix") options.namespace_style = namespace_style(value);
        else if (name == "--error-density") options.journal.error_density = real_number(name, value);
        else if (name == "--error-kinds") options.journal.error_kinds = error_kinds(value);
        else if (name == "--files") arguments.files = whole_number(name, value);
        else fail_usage("unknown option " + std::string(name));
    }
    if (arguments.out.empty()) fail_usage("--out is required");
    if (counted && options.target_bytes) fail_usage("give --size-mb or --entries, not both");
    if (options.entries < 1) fail_usage("--entries must be at least 1");
    // make_chart needs one account for each of its three levels; with 2 accounts, one top and one
    // middle account would leave no leaf to post to.
    if (options.accounts < 3) fail_usage("--accounts must be at least 3");
    if (options.journal.postings_per_entry < 2) fail_usage("--postings must be at least 2");
    // Only the upper end is left to check, since real_number has already refused negative values.
    if (options.journal.error_density > 1) fail_usage("--error-density must be between 0 and 1");
    // The upper limit also keeps the file numbers within the three digits that series_paths allows
    // for.
    if (arguments.files < 1 || arguments.files > 366) fail_usage("--files must be from 1 to 366");
    return arguments;
}

}  // namespace

// seria.xml -> seria_01.xml, seria_02.xml, ...
std::vector<fs::path> series_paths(const fs::path& out, std::uint64_t count) {
    // Numbers get at least two digits, and more when the count needs them, so the names sort in
    // file order: 12 files run from _01 to _12, 120 files from _001 to _120.
    std::vector<fs::path> paths;
    const int digits = count < 10 ? 1 : count < 100 ? 2 : 3;
    for (std::uint64_t i = 1; i <= count; ++i) {
        std::string number = std::to_string(i);
        // The subtraction is unsigned and must not go below zero. It holds up to 999 files,
        // because no number then has more digits than the chosen width.
        number.insert(0, static_cast<std::size_t>(std::max(2, digits)) - number.size(), '0');
        // Only the last extension is split off: "a.b.xml" becomes "a.b_01.xml", and a name without
        // an extension just gets the number at its end.
        paths.push_back(out.parent_path() / (out.stem().string() + "_" + number + out.extension().string()));
    }
    return paths;
}

// Writes all files with one call, since each continues the one before it, and prints a line per
// file followed by totals. Returns the exit code of the program.
int write_series(const Arguments& arguments) {
    const auto paths = series_paths(arguments.out, arguments.files);
    const auto start = std::chrono::steady_clock::now();
    std::vector<veltrona::bench::GeneratorStatistics> written;
    try {
        written = veltrona::bench::write_jpk_series(arguments.options, paths);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "generate_jpk: %s\n", error.what());
        std::error_code ignored;
        // A series is of use only as a whole, so a failure removes every path of it. The
        // error_code overload keeps remove from throwing, so one path that can't be removed
        // doesn't stop the others.
        for (const auto& path : paths) fs::remove(path, ignored);
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::uint64_t bytes = 0;
    // Pairs paths and statistics by position, so it relies on one statistics record per path, in
    // the same order.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::printf("file %s bytes %llu entries %llu\n", paths[i].c_str(),
                    static_cast<unsigned long long>(written[i].bytes),
                    static_cast<unsigned long long>(written[i].sums.entries));
        bytes += written[i].bytes;
    }
    std::printf("files %zu\nbytes %llu\nseconds %.3f\n", paths.size(), static_cast<unsigned long long>(bytes), seconds);
    return 0;
}

// A single file keeps the exact name given with --out and gets the full list of statistics; more
// than one file goes through write_series, which numbers the names and prints less.
int main(int argc, char** argv) {
    const Arguments arguments = parse(argc, argv);
    if (arguments.files > 1) return write_series(arguments);
    const auto start = std::chrono::steady_clock::now();
    veltrona::bench::GeneratorStatistics written;
    try {
        written = veltrona::bench::write_jpk(arguments.options, arguments.out);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "generate_jpk: %s\n", error.what());
        std::error_code ignored;
        // Removes what was written before the error, so that an incomplete document isn't taken
        // for a finished one.
        fs::remove(arguments.out, ignored);
        return 1;
    }
    // The time covers the whole write_jpk call, not just the output to disk.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("file %s\n", arguments.out.c_str());
    std::printf("bytes %llu\n", static_cast<unsigned long long>(written.bytes));
    std::printf("entries %llu\n", static_cast<unsigned long long>(written.sums.entries));
    std::printf("postings %llu\n", static_cast<unsigned long long>(written.sums.postings));
    std::printf("accounts %llu\n", static_cast<unsigned long long>(written.accounts));
    std::printf("leaf_accounts %llu\n", static_cast<unsigned long long>(written.leaves));
    std::printf("off_balance_leaves %llu\n", static_cast<unsigned long long>(written.off_balance_leaves));
    std::printf("off_balance_entries %llu\n", static_cast<unsigned long long>(written.variety.off_balance_entries));
    std::printf("foreign_currency_postings %llu\n", static_cast<unsigned long long>(written.variety.foreign_postings));
    std::printf("ksef_numbers %llu\n", static_cast<unsigned long long>(written.variety.ksef_numbers));
    std::printf("texts_of_512_characters %llu\n", static_cast<unsigned long long>(written.variety.longest_texts));
    // This is the number asked for on the command line; the figures around it come from the
    // statistics of the written file.
    std::printf("contractors %u\n", arguments.options.contractors);
    std::printf("broken_amounts %llu\n", static_cast<unsigned long long>(written.errors.broken_amounts));
    std::printf("unbalanced_postings %llu\n", static_cast<unsigned long long>(written.errors.unbalanced_postings));
    std::printf("missing_accounts %llu\n", static_cast<unsigned long long>(written.errors.missing_accounts));
    std::printf("seconds %.3f\n", seconds);
    // A megabyte is 1,000,000 bytes here, the same unit as in --size-mb.
    std::printf("mb_per_second %.1f\n", static_cast<double>(written.bytes) / 1e6 / seconds);
    return 0;
}
