/*
 * Pairs the fields of two records by name and occurrence and lists what changed, with a numeric
 * difference where one can be given. record_changes runs field_changes on the record's own fields
 * and then on each pair of postings; field_changes relies on places_of for the pairing and on
 * delta_of for the difference.
 */
#include "compare/field_changes.h"

#include "platform/decimal.h"

#include <algorithm>
#include <array>
#include <map>

namespace veltrona::compare {
namespace {

// A field with its occurrence among fields of the same name.
using FieldPlace = std::pair<std::string, int>;

// Occurrences count from 0: K_1, K_2, K_1 gives (K_1, 0), (K_2, 0), (K_1, 1). The result keeps the
// order of `fields`, so one index serves both lists.
std::vector<FieldPlace> places_of(const Fields& fields) {
    std::map<std::string, int, std::less<>> seen;
    std::vector<FieldPlace> places;
    for (const auto& [name, value] : fields) places.emplace_back(name, seen[name]++);
    return places;
}

// New minus old: 100 to 150 gives 50, and 100 in a field the new record lacks gives minus 100.
std::optional<std::string> delta_of(const std::string& name, const std::optional<std::string>& old_value,
                                    const std::optional<std::string>& new_value) {
    if (!is_numeric_field(name)) return std::nullopt;
    // A field a record lacks counts as zero; a text that is not a number gives no difference.
    auto number = [](const std::optional<std::string>& value) {
        return value && !value->empty() ? platform::Decimal::parse(*value) : std::optional(platform::Decimal::from_int(0));
    };
    const auto before = number(old_value);
    const auto after = number(new_value);
    if (!before || !after) return std::nullopt;
    // A difference outside the range of Decimal is left out, but the change itself is still listed
    // with both texts.
    try {
        return (*after - *before).to_string();
    } catch (const platform::DecimalOverflow&) {
        return std::nullopt;
    }
}

}  // namespace

bool is_numeric_field(std::string_view name) {
    static constexpr std::array<std::string_view, 26> kNumeric = {
        "S_4", "S_5", "S_6", "S_7", "S_8", "S_9", "S_10", "S_11", "D_11", "Z_4", "Z_5", "Z_7", "Z_8", "C_1",
        "C_2", "C_3", "C_4", "C_5", "K_1", "K_2", "K_3", "K_4", "K_5", "K_6", "K_7", "K_8"};
    return std::find(kNumeric.begin(), kNumeric.end(), name) != kNumeric.end();
}

// With `all` false, K_1=10, K_1=20 against K_1=10, K_1=25, K_2=5 gives two changes: the second K_1
// from 20 to 25 with difference 5, then K_2 with no old value and difference 5.
std::vector<model::FieldChange> field_changes(const Fields& old_fields, const Fields& new_fields, bool all,
                                              std::optional<int> posting) {
    const auto old_places = places_of(old_fields);
    const auto new_places = places_of(new_fields);
    std::map<FieldPlace, std::size_t> new_index;
    for (std::size_t i = 0; i < new_places.size(); ++i) new_index.emplace(new_places[i], i);
    std::vector<bool> new_paired(new_fields.size(), false);
    std::vector<model::FieldChange> changes;
    auto note = [&](const std::string& name, std::optional<std::string> old_value, std::optional<std::string> new_value) {
        // A field that is absent and one that is present but empty are not equal here, so the
        // change is listed, with a difference of zero if the field is numeric.
        if (!all && old_value == new_value) return;
        auto delta = delta_of(name, old_value, new_value);
        changes.push_back({name, posting, std::move(old_value), std::move(new_value), std::move(delta)});
    };
    for (std::size_t i = 0; i < old_fields.size(); ++i) {
        std::optional<std::string> new_value;
        if (auto found = new_index.find(old_places[i]); found != new_index.end()) {
            new_value = new_fields[found->second].second;
            new_paired[found->second] = true;
        }
        note(old_fields[i].first, old_fields[i].second, std::move(new_value));
    }
    for (std::size_t i = 0; i < new_fields.size(); ++i)
        if (!new_paired[i]) note(new_fields[i].first, std::nullopt, new_fields[i].second);
    return changes;
}

std::vector<model::FieldChange> record_changes(const RecordFields& old_record, const RecordFields& new_record, bool all) {
    std::vector<model::FieldChange> changes = field_changes(old_record.fields, new_record.fields, all);
    // The longer list sets the count: with two postings against three, the third is compared with
    // an empty list of fields and numbered 3.
    const std::size_t postings = std::max(old_record.postings.size(), new_record.postings.size());
    static const Fields kNone;
    for (std::size_t i = 0; i < postings; ++i) {
        const Fields& before = i < old_record.postings.size() ? old_record.postings[i] : kNone;
        const Fields& after = i < new_record.postings.size() ? new_record.postings[i] : kNone;
        auto posting_changes = field_changes(before, after, all, static_cast<int>(i + 1));
        changes.insert(changes.end(), std::make_move_iterator(posting_changes.begin()),
                       std::make_move_iterator(posting_changes.end()));
    }
    return changes;
}

}  // namespace veltrona::compare
