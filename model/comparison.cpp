/*
 * Records the differences between two files and words them for the JSON result and for people.
 * DifferenceList::add writes each difference to the spool and counts it, but keeps only the first
 * ones in memory. The summary and the "no differences" verdict rest on those counts, not on the
 * shown list, so they stay right for long lists.
 */
#include "model/comparison.h"

#include "platform/decimal.h"
#include "platform/polish_amount.h"

#include <algorithm>

namespace veltrona::model {

std::string change_text(Change change) {
    switch (change) {
        case Change::added: return "dodane";
        case Change::removed: return "usunięte";
        // There is no default case, so a compiler can warn about a new enumerator left unhandled;
        // `changed` falls to the return below.
        case Change::changed: break;
    }
    return "zmienione";
}

std::string change_name(Change change) {
    switch (change) {
        case Change::added: return "added";
        case Change::removed: return "removed";
        case Change::changed: break;
    }
    return "changed";
}

namespace {

// Keeps a field the file lacks (null) apart from one that is present but empty ("").
nlohmann::ordered_json optional_json(const std::optional<std::string>& text) {
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

nlohmann::ordered_json difference_to_json(const Difference& difference) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::array();
    for (const FieldChange& field : difference.fields)
        fields.push_back({{"field", field.field},
                          {"posting", field.posting ? nlohmann::ordered_json(*field.posting) : nlohmann::ordered_json(nullptr)},
                          {"old", optional_json(field.old_value)},
                          {"new", optional_json(field.new_value)},
                          {"delta", optional_json(field.delta)}});
    return {{"change", change_name(difference.change)},
            {"key", difference.key},
            {"occurrence", difference.occurrence},
            {"fields", std::move(fields)}};
}

void DifferenceList::add(Difference difference) {
    // Serialised before the difference is moved from below. The indent of -1 and the escaping of
    // line breaks keep each record on one line, and `replace` substitutes invalid UTF-8 where the
    // default handler would throw.
    const std::string line =
        difference_to_json(difference).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    // The append comes first because it can throw; the counts and the shown list then remain as
    // they were.
    all_.append(line);
    // The enumerator's value is the index: added 0, removed 1, changed 2. A new enumerator needs a
    // larger counts_ and a wider total().
    ++counts_[static_cast<int>(difference.change)];
    // After 1500 differences total() is 1500, while shown() holds the first 1000.
    if (shown_.size() < COMPARISON_SHOWN) shown_.push_back(std::move(difference));
}

std::int64_t Comparison::totals_changed() const {
    // Both vectors list unchanged fields too, so their sizes would overstate the changes.
    auto changed = [](const std::vector<FieldChange>& fields) {
        return std::count_if(fields.begin(), fields.end(), [](const FieldChange& field) { return field.differs(); });
    };
    return changed(control) + changed(rpd);
}

bool Comparison::without_differences() const {
    // `compared` has to be tested as well: files that were not compared also have empty lists and
    // would pass for identical.
    return compared && accounts.total() == 0 && entries.total() == 0 && contractors.total() == 0 &&
           totals_changed() == 0;
}

std::string comparison_summary(const Comparison& comparison) {
    if (!comparison.compared) return "różnic nie ustalono";
    if (comparison.without_differences()) return "brak różnic między plikami";
    // The labels are parameters because contractors take other Polish endings ("dodani") than
    // accounts and entries ("dodane").
    auto counts = [](const char* list, const DifferenceList& differences, const char* added, const char* removed,
                     const char* changed) {
        return std::string(list) + ": " + added + " " + std::to_string(differences.count(Change::added)) + ", " + removed +
               " " + std::to_string(differences.count(Change::removed)) + ", " + changed + " " +
               std::to_string(differences.count(Change::changed));
    };
    return counts("konta", comparison.accounts, "dodane", "usunięte", "zmienione") + "; " +
           counts("zapisy", comparison.entries, "dodane", "usunięte", "zmienione") + "; " +
           counts("kontrahenci", comparison.contractors, "dodani", "usunięci", "zmienieni") +
           "; sumy kontrolne i RPD: zmienione pola " + std::to_string(comparison.totals_changed());
}

std::string polish_delta(const std::string& delta) {
    const auto amount = platform::Decimal::parse(delta);
    if (!amount) return delta;
    const std::string text = platform::polish_amount(*amount);
    // Only a positive amount gets a sign added: "1234.50" becomes "+1 234,50", while zero and
    // negative amounts stay as polish_amount wrote them.
    return amount->is_zero() || amount->is_negative() ? text : "+" + text;
}

}  // namespace veltrona::model
