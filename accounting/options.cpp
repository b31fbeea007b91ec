/*
 * Turns a tolerance and two optional CSV paths into AccountingOptions, throwing at the first input
 * it cannot use. Both readers note the resolved path, then walk the rows, keeping file order in a
 * vector and using a set only to catch repeats. Amounts in the RPD file go through import_number,
 * while number reads the tolerance.
 */
#include "accounting/options.h"

#include "accounting/control_csv.h"
#include "platform/resolved_path.h"
#include "platform/text.h"
#include "platform/utf8_path.h"

#include <array>
#include <unordered_set>

namespace veltrona::accounting {
namespace {

// Names are upper-cased before they are looked up here, so k_1 in the file is accepted as K_1.
constexpr std::array<std::string_view, 8> kRpdFields = {"K_1", "K_2", "K_3", "K_4", "K_5", "K_6", "K_7", "K_8"};

// An empty path counts as not given, so no file is opened for it.
bool _given(const std::optional<std::filesystem::path>& path) { return path && !path->empty(); }

// Marks that stand for "this account carries no mark".
bool _means_no_mark(std::string_view mark) { return mark == "-" || mark == "BRAK" || mark == "PUSTE"; }

// Only the mark is upper-cased, so "brak" also means no mark, while account codes differing in
// case remain separate accounts.
void _read_pd_map(const std::filesystem::path& path, AccountingOptions& options) {
    options.pd_map_source = platform::utf8_of(platform::resolved_path(path));
    std::unordered_set<std::string> seen;
    for (const auto& record : csv_records(path, {"konto", "znacznik_pd"})) {
        std::string account(record.cell("konto"));
        std::string mark = platform::to_upper(record.cell("znacznik_pd"));
        if (account.empty()) {
            throw OptionsError("Pusty kod konta w mapie PD, wiersz " + std::to_string(record.row()) + ".");
        }
        // A repeat is refused even when both rows give the same mark. The set keeps its own copy,
        // which leaves the string free to be moved below.
        if (!seen.insert(account).second) {
            throw OptionsError("Powtorzone konto " + platform::quoted(account) + " w mapie PD.");
        }
        // The row is kept with an empty mark, because it still demands that the account carry
        // none.
        if (_means_no_mark(mark)) mark.clear();
        options.expected_pd.emplace_back(std::move(account), std::move(mark));
    }
}

void _read_rpd_expected(const std::filesystem::path& path, AccountingOptions& options) {
    options.rpd_expected_source = platform::utf8_of(platform::resolved_path(path));
    std::unordered_set<std::string> seen;
    for (const auto& record : csv_records(path, {"pole", "kwota"})) {
        std::string field = platform::to_upper(record.cell("pole"));
        bool supported = false;
        for (auto known : kRpdFields) supported = supported || field == known;
        if (!supported) {
            throw OptionsError("Nieobslugiwane pole RPD " + platform::quoted(field) + " w wierszu " +
                               std::to_string(record.row()) + ".");
        }
        // The check follows the upper-casing, so k_1 and K_1 count as the same field.
        if (!seen.insert(field).second) throw OptionsError("Powtorzone pole " + field + " w zestawieniu RPD.");
        options.expected_rpd.emplace_back(std::move(field), import_number(record.cell("kwota")));
    }
}

}  // namespace

std::optional<platform::Decimal> number(std::string_view raw) {
    if (raw.empty()) return std::nullopt;
    // Decimal::parse refuses white space inside, commas, underscores, NaN and infinities.
    return platform::Decimal::parse(platform::trim(raw));
}

AccountingOptions load_options(const std::optional<std::filesystem::path>& pd_map,
                               const std::optional<std::filesystem::path>& rpd_expected,
                               std::string_view tolerance) {
    // The tolerance is checked before any file is opened.
    auto value = number(tolerance);
    // Both limits are allowed: 0 and 100 pass, 100.01 throws. Empty or unreadable text ends in the
    // same message.
    if (!value || *value < platform::Decimal::from_int(0) || *value > platform::Decimal::from_int(100)) {
        throw OptionsError("Tolerancja musi byc liczba od 0 do 100 PLN.");
    }
    AccountingOptions options;
    options.tolerance = *value;
    // The map is read completely before the RPD file is opened; any failure throws, so no
    // partly filled options ever reach the caller.
    if (_given(pd_map)) _read_pd_map(*pd_map, options);
    if (_given(rpd_expected)) _read_rpd_expected(*rpd_expected, options);
    return options;
}

}  // namespace veltrona::accounting
