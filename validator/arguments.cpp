/*
 * Turns the command line into a CliOptions value, or into an exit status with the text already
 * written. One table of options drives the usage line, the help and the name lookup, so the three
 * cannot disagree. parse_arguments walks the arguments once: it finds the option, gathers as many
 * values as its arity asks for, checks their number and stores them through a chain of name tests.
 * The first problem ends the parse, and the options filled so far are dropped. Conflicts between
 * options, such as --without-xsd with --xsd, are left to cli().
 */
#include "validator/arguments.h"

#include "platform/text.h"

#include <charconv>
#include <functional>
#include <limits>
#include <ostream>
#include <string_view>
#include <vector>

namespace veltrona::validator {
namespace {

constexpr const char* kProgram = "veltrona";
constexpr const char* kDescription =
    "Lokalny walidator plikow JPK_KR_PD(1): zgodnosc z XSD v1-1 Ministerstwa Finansow oraz kontrola sum "
    "kontrolnych i kont.";

// More threads than this only take memory: every file read at once holds its records.
constexpr long MAX_JOBS = 256;

// How many values an option takes. It decides how far parse_arguments reads ahead and how usage
// and help print the metavar.
enum class Arity { Switch, One, Two, OneOrMore };

struct OptionSpec {
    // Holds the leading dashes, because find_option compares it with the text as typed.
    const char* name;
    // Null for a Switch. Building a std::string from a null pointer is undefined, so usage and
    // print_help touch this only for the other arities.
    const char* metavar;
    Arity arity;
    const char* help;
};

// The order here is the order in the usage line, in the help and in the list of an ambiguous
// abbreviation. A new row also needs a branch in the chain at the end of parse_arguments; without
// one the option would be accepted and have no effect. -h and --help are not rows, so they cannot
// be abbreviated.
constexpr OptionSpec kOptions[] = {
    {"--xml", "XML", Arity::OneOrMore, "Jeden lub wiele plikow XML JPK_KR_PD."},
    {"--folder", "FOLDER", Arity::One, "Folder z XML; domyslnie tylko bezposrednio w folderze."},
    {"--recursive", nullptr, Arity::Switch, "Szukaj XML takze w podfolderach."},
    {"--xsd", "XSD", Arity::One, "Lokalny plik schematu XSD (alternatywa dla schematu MF)."},
    {"--pd-map", "PD_MAP", Arity::One, "CSV: konto;znacznik_pd - oczekiwana mapa oznaczeń podatkowych."},
    {"--rpd-expected", "RPD_EXPECTED", Arity::One, "CSV: pole;kwota - kontrolne wartości RPD K_1..K_8."},
    {"--tolerance", "TOLERANCE", Arity::One,
     "Tolerancja różnic kwotowych w PLN; domyślnie 0 (każda niezerowa różnica jest raportowana)."},
    {"--poprzedni-rok", "PLIK", Arity::One,
     "Plik poprzedniego roku tego samego podatnika: jego bilans zamknięcia jest porównywany z bilansem otwarcia "
     "pliku następnego roku."},
    {"--porownaj", "PIERWOTNY KOREKTA", Arity::Two,
     "Porównaj korektę z plikiem pierwotnym: oba pliki są sprawdzane jak zwykle, a różnice kont, zapisów, "
     "kontrahentów, sum kontrolnych i RPD trafiają do osobnej sekcji raportu."},
    {"--download-xsd", nullptr, Arity::Switch, "Pobierz/podmien oficjalny schemat MF."},
    {"--without-xsd", nullptr, Arity::Switch,
     "Tryb awaryjny: kontrole XML i ksiegowe bez weryfikacji XSD (kod wyjscia 2)."},
    {"--out", "OUT", Arity::One, "Folder na raport HTML lub nazwa pliku .html."},
    {"--json", "JSON", Arity::One,
     "Zapisz takze wynik w formacie JSON do pliku; '-' wypisuje go na standardowe wyjscie (wiersze o plikach "
     "trafiaja wtedy na standardowe wyjscie bledow)."},
    {"--xlsx", "PLIK.xlsx", Arity::One,
     "Zapisz także skoroszyt Excela: podsumowanie, wszystkie ustalenia (z filtrem), uzgodnienia ZOiS, kontrole "
     "sum, dane audytu i znaczniki PD/RPD; kwoty jako liczby."},
    {"--show-issues", "SHOW_ISSUES", Arity::One, "Liczba bledow pokazywanych w terminalu na plik."},
    {"--jobs", "JOBS", Arity::One, "Liczba plikow sprawdzanych naraz; domyslnie liczba rdzeni procesora."},
    {"--gui", nullptr, Arity::Switch, "Uruchom okno graficzne."},
    {"--no-report", nullptr, Arity::Switch, "Nie zapisuj raportu HTML, chyba że podano --out."},
    {"--offline", nullptr, Arity::Switch,
     "Bez sieci: schemat z folderu użytkownika, a gdy go brak, wbudowany oficjalny schemat MF."},
    {"--list-codes", nullptr, Arity::Switch,
     "Wypisz katalog kodów ustaleń (kod, poziom, kategoria, objaśnienie) jako JSON i zakończ."},
    {"--version", nullptr, Arity::Switch, "Pokaż wersję programu i wbudowanego schematu (z SHA-256) i zakończ."},
};

// The exit statuses, as a script reads them.
constexpr const char* kExitStatuses =
    "kody wyjścia:\n"
    "  0  każdy plik sprawdzono względem XSD i żaden nie ma statusu „BŁĄD”; także po zamknięciu okna,\n"
    "     po samym pobraniu schematu (--download-xsd bez plików) oraz po wypisaniu pomocy, wersji\n"
    "     lub katalogu kodów\n"
    "  1  co najmniej jeden plik ma status „BŁĄD” albo porównanie plików wykazało błąd; także każdy\n"
    "     inny błąd w trakcie pracy (np. nie można zapisać raportu, wyniku JSON lub skoroszytu)\n"
    "  2  błąd użycia lub sprzeczne opcje; schematu nie można pobrać ani skompilować; nie można\n"
    "     odczytać plików kontrolnych ani tolerancji; albo żaden plik nie ma błędu, ale co najmniej\n"
    "     jeden sprawdzono bez XSD\n";

std::string usage() {
    std::string text = std::string("usage: ") + kProgram + " [-h]";
    for (const auto& option : kOptions) {
        text += " [";
        text += option.name;
        if (option.arity == Arity::One || option.arity == Arity::Two) text += std::string(" ") + option.metavar;
        if (option.arity == Arity::OneOrMore)
            text += std::string(" ") + option.metavar + " [" + option.metavar + " ...]";
        text += "]";
    }
    return text;
}

void print_help(std::ostream& out) {
    out << usage() << "\n\n" << kDescription << "\n\noptions:\n  -h, --help            pokaz te pomoc i zakoncz\n";
    for (const auto& option : kOptions) {
        std::string head = std::string("  ") + option.name;
        if (option.arity == Arity::One || option.arity == Arity::Two) head += std::string(" ") + option.metavar;
        if (option.arity == Arity::OneOrMore) head += std::string(" ") + option.metavar + " [" + option.metavar + " ...]";
        // The help text starts at column 24. "  --tolerance TOLERANCE" is 23 characters, so
        // padding still leaves one space before the text; "  --rpd-expected RPD_EXPECTED" is 29
        // and puts its text on the next line. The hand-written -h line above is spaced to the same
        // column.
        if (head.size() < 24) {
            head.resize(24, ' ');
            out << head << option.help << "\n";
        } else {
            out << head << "\n" << std::string(24, ' ') << option.help << "\n";
        }
    }
    out << "\n" << kExitStatuses;
}

// Tells an option from a value by its form alone, known name or not. A mistyped "--ofline"
// therefore ends a list of --xml files and is then reported, instead of being taken as a file
// name.
bool looks_like_option(std::string_view argument) {
    if (argument.size() < 2 || argument[0] != '-') return false;  // "-" alone names standard output
    // A text with a space in it is a value, such as "-2 "; no option name holds one.
    if (argument.find(' ') != std::string_view::npos) return false;
    // Negative numbers are values, as in the usual argument parsers.
    bool numeric = argument.find_first_not_of("0123456789.", 1) == std::string_view::npos;
    // The search starts after the dash, so "-2" is a value and "--show-issues -2" works, while
    // "-2a" counts as an option.
    return !numeric;
}

// The option named exactly, or the single option the abbreviation starts.
const OptionSpec* find_option(std::string_view name, std::string& problem) {
    std::vector<const OptionSpec*> matches;
    for (const auto& option : kOptions) {
        std::string_view full = option.name;
        // An exact name wins at once, so a name that is also the start of a longer one stays
        // usable.
        if (full == name) return &option;
        if (full.starts_with(name)) matches.push_back(&option);
    }
    if (matches.size() == 1) return matches.front();
    if (matches.empty()) {
        problem = "unrecognized arguments: " + std::string(name);
    } else {
        problem = "ambiguous option: " + std::string(name) + " could match";
        // "--x" gives "ambiguous option: --x could match --xml, --xsd, --xlsx", while "--xm" is
        // enough for --xml.
        for (std::size_t i = 0; i < matches.size(); ++i) problem += (i ? ", " : " ") + std::string(matches[i]->name);
    }
    return nullptr;
}

// An integer as Python's int() reads one from the command line: white space around it, an
// optional sign, ASCII digits. A value beyond the range of long becomes the nearest end of it,
// which here means all findings, or none when negative.
std::optional<long> parse_integer(std::string_view text) {
    std::string_view digits = platform::trim(text);
    const bool negative = !digits.empty() && digits.front() == '-';
    // Only one sign is removed, so "+-5" and "- 5" fail the digit test below.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (!platform::is_ascii_digits(digits)) return std::nullopt;
    unsigned long long magnitude = 0;
    const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    constexpr auto largest = static_cast<unsigned long long>(std::numeric_limits<long>::max());
    // Both tests are needed. When the digits do not fit, from_chars leaves magnitude at 0 and only
    // the error code tells; a number that fits unsigned long long can still exceed long.
    if (read.ec == std::errc::result_out_of_range || magnitude > largest) {
        return negative ? std::numeric_limits<long>::min() : std::numeric_limits<long>::max();
    }
    // The magnitude is at most the largest long here, so neither the cast nor the negation can
    // overflow.
    return negative ? -static_cast<long>(magnitude) : static_cast<long>(magnitude);
}

}  // namespace

ParsedArguments parse_arguments(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    CliOptions options;
    // Returned by each refusal below: no options and status 2, which main_entry hands back as the
    // exit status.
    auto fail = [&](const std::string& problem) {
        // The problem can quote any argument: no control character of it reaches the terminal.
        err << usage() << "\n" << kProgram << ": error: " << platform::printable_form(problem) << "\n";
        return ParsedArguments{std::nullopt, 2};
    };

    // After "--" every argument is a value, even one that starts with "-" ("-plik.xml").
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        // Reached when something is left after "--" that no option took: "--offline -- a.xml" is
        // refused, because files are named only through options.
        if (options_ended) return fail("unrecognized arguments: " + std::string(argument));
        if (argument == "--") {
            options_ended = true;
            continue;
        }
        // Help ends the parse where it stands: a mistake before it is reported first, and what
        // follows is not looked at. In "--xml --help" the missing file is the error, since --xml
        // stops reading at "--help".
        if (argument == "-h" || argument == "--help") {
            print_help(out);
            return ParsedArguments{std::nullopt, 0};
        }
        if (!looks_like_option(argument)) return fail("unrecognized arguments: " + std::string(argument));

        // An optional, so that "--xsd=" (an empty value) differs from "--xsd" (the value is the
        // next argument).
        std::optional<std::string> inline_value;
        std::string_view name = argument;
        // Splits at the first "=", so "--xsd=a=b.xsd" gives "a=b.xsd". This form also passes a
        // value that starts with a dash: "--xsd=-plik.xsd".
        if (auto equals = argument.find('='); equals != std::string_view::npos && argument.starts_with("--")) {
            name = argument.substr(0, equals);
            inline_value = std::string(argument.substr(equals + 1));
        }
        std::string problem;
        const OptionSpec* option = name.starts_with("--") ? find_option(name, problem) : nullptr;
        // A single-dash argument never reaches find_option and leaves the problem empty, so it is
        // quoted here in full.
        if (option == nullptr) return fail(problem.empty() ? "unrecognized arguments: " + std::string(argument) : problem);

        std::vector<std::string> values;
        if (option->arity == Arity::Switch) {
            if (inline_value) return fail("argument " + std::string(option->name) + ": ignored explicit argument " +
                                          platform::quoted(*inline_value));
        } else if (inline_value) {
            // An inline value is the only one taken: "--xml=a.xml b.xml" fails on b.xml, and
            // --porownaj, which needs two, cannot be written this way.
            values.push_back(*inline_value);
        } else {
            while (i + 1 < arguments.size()) {
                const std::string& next = arguments[i + 1];
                // The first "--" among the values is skipped, and from then on even "-plik.xml" or
                // another "--" is a value. "--xml a.xml -- -b.xml" gives two files.
                if (!options_ended && next == "--") {
                    options_ended = true;
                    ++i;
                    continue;
                }
                if (!options_ended && looks_like_option(next)) break;
                // Moves the outer index along with each value taken, so the for loop goes on after
                // the last one.
                values.push_back(arguments[++i]);
                if (option->arity == Arity::One || (option->arity == Arity::Two && values.size() == 2)) break;
            }
        }
        // Too few values arise when the arguments end or another option follows: "--xsd --offline"
        // has none. Past these checks values[0], and values[1] for --porownaj, exist.
        if (option->arity == Arity::One && values.size() != 1)
            return fail("argument " + std::string(option->name) + ": expected one argument");
        if (option->arity == Arity::Two && values.size() != 2)
            return fail("argument " + std::string(option->name) + ": expected 2 arguments");
        if (option->arity == Arity::OneOrMore && values.empty())
            return fail("argument " + std::string(option->name) + ": expected at least one argument");

        // The full name from the table, so an abbreviation reaches the same branch.
        std::string_view key = option->name;
        if (key == "--xml") options.xml.insert(options.xml.end(), values.begin(), values.end());
        else if (key == "--folder") options.folders.push_back(values[0]);
        else if (key == "--recursive") options.recursive = true;
        else if (key == "--xsd") options.xsd = values[0];
        else if (key == "--pd-map") options.pd_map = values[0];
        else if (key == "--rpd-expected") options.rpd_expected = values[0];
        else if (key == "--tolerance") options.tolerance = values[0];
        else if (key == "--poprzedni-rok") options.previous_year = values[0];
        else if (key == "--porownaj") {
            options.compare_original = values[0];
            options.compare_correction = values[1];
        } else if (key == "--out") options.out = values[0];
        else if (key == "--json") options.json = values[0];
        else if (key == "--xlsx") options.xlsx = values[0];
        else if (key == "--download-xsd") options.download_xsd = true;
        else if (key == "--without-xsd") options.without_xsd = true;
        else if (key == "--gui") options.gui = true;
        else if (key == "--version") options.version = true;
        else if (key == "--list-codes") options.list_codes = true;
        else if (key == "--no-report") options.no_report = true;
        else if (key == "--offline") options.offline = true;
        else if (key == "--show-issues") {
            // No range check: a negative number is allowed, and print_result then leaves out that
            // many from the end. With 5 findings, -2 shows 3.
            auto number = parse_integer(values[0]);
            if (!number) return fail("argument --show-issues: invalid int value: " + platform::quoted(values[0]));
            options.show_issues = *number;
        } else if (key == "--jobs") {
            auto number = parse_integer(values[0]);
            // A number too large for long arrives as its largest value and is refused here too.
            // The upper bound also keeps the cast to int exact.
            if (!number || *number < 1 || *number > MAX_JOBS)
                return fail("argument --jobs: oczekiwano liczby od 1 do " + std::to_string(MAX_JOBS) + ", podano " +
                            platform::quoted(values[0]));
            options.jobs = static_cast<int>(*number);
        }
    }
    return ParsedArguments{options, 0};
}

}  // namespace veltrona::validator
