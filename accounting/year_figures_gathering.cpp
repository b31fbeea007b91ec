#include "accounting/year_figures_gathering.h"

#include "accounting/options.h"
#include "accounting/register.h"
#include "model/element.h"

#include <algorithm>
#include <string_view>

namespace veltrona::accounting {

void YearFiguresGathering::note(const xmlNode* record) {
    const std::string_view name = core::localname(record);
    if (core::is_chart_account_name(name)) {
        note_account(record);
    } else if (name == "Dziennik") {
        std::string number = core::_text(record, "D_1");
        if (!number.empty()) figures_.entry_numbers[core::_text(record, "D_2")].push_back(std::move(number));
    } else if (name == "Naglowek" && !header_seen_) {
        header_seen_ = true;
        note_header(record);
    } else if (name == "Podmiot1" && !subject_seen_) {
        subject_seen_ = true;
        note_subject(record);
    }
}

void YearFiguresGathering::note_header(const xmlNode* naglowek) {
    figures_.year_from = core::_text(naglowek, "RokDataOd");
    figures_.year_to = core::_text(naglowek, "RokDataDo");
    figures_.period_from = core::_text(naglowek, "DataOd");
    figures_.period_to = core::_text(naglowek, "DataDo");
    figures_.purpose = core::_text(naglowek, "CelZlozenia");
    figures_.created = core::_text(naglowek, "DataWytworzeniaJPK");
    figures_.currency = core::_text(naglowek, "DomyslnyKodWaluty");
    figures_.variant = core::_text(naglowek, "WariantFormularza");
}

void YearFiguresGathering::note_subject(const xmlNode* podmiot) {
    figures_.nip = core::_text(core::_child(podmiot, "IdentyfikatorPodmiotu"), "NIP");
}

void YearFiguresGathering::note_account(const xmlNode* account) {
    std::string code = core::_text(account, "S_1");
    if (figures_.accounts.contains(code)) return;
    core::AccountFigures figures;
    figures.name = core::_text(account, "S_2");
    figures.line = _line(account);
    for (std::size_t i = 0; i < FIELD_NAMES.size(); ++i) {
        const std::string text = core::_text(account, FIELD_NAMES[i]);
        if (text.empty()) continue;
        figures.amounts[i] = number(text);
        if (!figures.amounts[i]) figures.unreadable = true;
    }
    constexpr std::string_view MARKS[] = {"S_12_1", "S_12_2", "S_12_3"};
    for (std::size_t i = 0; i < figures.marks.size(); ++i) figures.marks[i] = core::_text(account, MARKS[i]);
    figures_.accounts.emplace(std::move(code), std::move(figures));
}

}  // namespace veltrona::accounting

namespace veltrona::accounting {

core::YearFigures YearFiguresGathering::take() {
    for (auto& [journal, numbers] : figures_.entry_numbers) {
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        numbers.shrink_to_fit();
    }
    return std::move(figures_);
}

}  // namespace veltrona::accounting
