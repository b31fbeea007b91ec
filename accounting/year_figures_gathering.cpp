/*
 * Condenses a stream of records into one YearFigures, with amounts as whole grosze. note sends
 * each record by its local name to the part of figures_ it fills; for the header, the subject and
 * each account code the first record wins, while journal entry numbers pile up unsorted. take then
 * orders the numbers and moves everything out, so it belongs once, after the last record, and each
 * file needs a gatherer of its own.
 */
#include "accounting/year_figures_gathering.h"

#include "accounting/options.h"
#include "accounting/register.h"
#include "model/element.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace veltrona::accounting {
namespace {

// The fields an account's figures take: S_1, S_2, S_4..S_11, S_12_1..S_12_3.
constexpr std::size_t FIELD_COUNT = 2 + FIELD_NAMES.size() + 3;

// A field's place among them, -1 for the others (S_3 among them).
int _field_index(std::string_view name) {
    // The length test also guarantees that number below has at least one character.
    if (name.size() < 3 || name[0] != 'S' || name[1] != '_') return -1;
    const std::string_view number = name.substr(2);
    if (number == "1") return 0;
    if (number == "2") return 1;
    // S_4 to S_9 take places 2 to 7, S_10 and S_11 places 8 and 9, S_12_1 to S_12_3 places 10 to
    // 12. note_account slices its array by this same layout, so the two must change together.
    if (number.size() == 1 && number[0] >= '4' && number[0] <= '9') return 2 + (number[0] - '4');
    if (number == "10" || number == "11") return 2 + 6 + (number[1] - '0');
    if (number.size() == 4 && number.starts_with("12_") && number[3] >= '1' && number[3] <= '3')
        return static_cast<int>(2 + FIELD_NAMES.size()) + (number[3] - '1');
    return -1;
}

// An amount in grosze: the plain form "-1234.5" directly, any other form through the
// accounting's reading of numbers; nothing when it is no amount the schema would allow.
std::optional<std::int64_t> _cents(std::string_view text) {
    if (auto cents = model::plain_cents(text)) return cents;
    const auto amount = number(text);
    // No value here makes note_account flag the account as unreadable.
    return amount ? model::cents_of(*amount) : std::nullopt;
}

}  // namespace

void YearFiguresGathering::note(model::Element record) {
    const std::string_view name = model::localname(record);
    if (model::is_chart_account_name(name)) {
        note_account(record);
    } else if (name == "Dziennik") {
        std::string number = model::child_text(record, "D_1");
        // Numbers are grouped by journal (D_2), so entry 1 of two journals is no duplicate.
        // Entries without a D_1 are left out.
        if (!number.empty()) figures_.entry_numbers[model::child_text(record, "D_2")].push_back(std::move(number));
    } else if (name == "Naglowek" && !header_seen_) {
        // Set on the first Naglowek whatever it contains; a later one does not fill in fields that
        // the first left empty.
        header_seen_ = true;
        note_header(record);
    } else if (name == "Podmiot1" && !subject_seen_) {
        subject_seen_ = true;
        note_subject(record);
    }
}

void YearFiguresGathering::note_header(model::Element naglowek) {
    figures_.year_from = model::child_text(naglowek, "RokDataOd");
    figures_.year_to = model::child_text(naglowek, "RokDataDo");
    figures_.period_from = model::child_text(naglowek, "DataOd");
    figures_.period_to = model::child_text(naglowek, "DataDo");
    figures_.purpose = model::child_text(naglowek, "CelZlozenia");
    figures_.created = model::child_text(naglowek, "DataWytworzeniaJPK");
    figures_.currency = model::child_text(naglowek, "DomyslnyKodWaluty");
    figures_.variant = model::child_text(naglowek, "WariantFormularza");
}

void YearFiguresGathering::note_subject(model::Element podmiot) {
    figures_.nip = model::child_text(model::child_element(podmiot, "IdentyfikatorPodmiotu"), "NIP");
}

// One pass over the record's fields: a chart has many accounts, and every run with two files
// or more gathers them.
void YearFiguresGathering::note_account(model::Element account) {
    // Starts as all null, so a field the record lacks stays null, and the null test below lets the
    // first of several children with the same name win.
    std::array<model::Element, FIELD_COUNT> fields{};
    for (model::Element child = account.first_child(); child; child = child.next_sibling()) {
        const int index = _field_index(model::localname(child));
        if (index >= 0 && fields[static_cast<std::size_t>(index)] == nullptr) fields[static_cast<std::size_t>(index)] = child;
    }
    model::Element code_field = fields[0];
    model::Element name_field = fields[1];
    // Entry i of this slice is the field FIELD_NAMES[i], which is why the loop below can use one
    // index for both.
    model::Element const* amount_fields = &fields[2];
    model::Element const* mark_fields = &fields[2 + FIELD_NAMES.size()];
    std::string code = model::trimmed_text(code_field);
    // Tested before the amounts are converted, so a repeated code costs only the walk over its
    // fields and leaves the first record's figures untouched.
    if (figures_.accounts.contains(code)) return;
    model::AccountFigures figures;
    figures.name = model::trimmed_text(name_field);
    figures.line = line_of(account);
    for (std::size_t i = 0; i < FIELD_NAMES.size(); ++i) {
        const std::string text = model::trimmed_text(amount_fields[i]);
        // An empty or absent amount is not an error: it sets neither cents nor the unreadable
        // flag. One bad amount flags the whole account, yet its other amounts are still stored.
        if (text.empty()) continue;
        const auto cents = _cents(text);
        if (cents)
            figures.cents[i] = *cents;
        else
            figures.unreadable = true;
    }
    // Marks are stored without the upper-casing that the register applies to its tags. Only three
    // mark fields exist behind this pointer, so marks must not have more places than that.
    for (std::size_t i = 0; i < figures.marks.size(); ++i) figures.marks[i] = model::trimmed_text(mark_fields[i]);
    figures_.accounts.emplace(std::move(code), std::move(figures));
}

}  // namespace veltrona::accounting

namespace veltrona::accounting {

model::YearFigures YearFiguresGathering::take() {
    for (auto& [journal, numbers] : figures_.entry_numbers) {
        // std::unique drops only neighbouring repeats, so the sort has to come first: 7, 3, 7
        // becomes 3, 7, 7 and then 3, 7.
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        numbers.shrink_to_fit();
    }
    // Leaves figures_ moved from while the seen flags stay set, so nothing should be noted
    // afterwards.
    return std::move(figures_);
}

}  // namespace veltrona::accounting
