/*
 * Turns values of the results into the plain texts the report shows; escaping is left to the
 * caller. Most functions stand alone, but display_value and nested_form call each other: the first
 * handles a value on its own, the second whatever lies inside a map or list. Unknown or missing
 * input mostly gets a fallback text instead of an error.
 */
#include "outputs/report_format.h"

#include "platform/calendar.h"
#include "platform/polish_amount.h"
#include "platform/text.h"
#include "platform/utf8_path.h"

#include <cstdio>
#include <filesystem>

namespace veltrona::outputs {
namespace {

// A value inside a nested map, written the way its entries are listed.
std::string nested_form(const model::Json& value) {
    // Differs from display_value in two cases: texts are quoted and null is "None", so that an
    // entry stays visible. A map with a = 1 and b = [null, true] becomes {'a': 1, 'b': [None,
    // True]}.
    switch (value.type()) {
        case model::Json::value_t::string: return platform::quoted(value.get_ref<const std::string&>());
        case model::Json::value_t::null: return "None";
        case model::Json::value_t::object:
        case model::Json::value_t::array: {
            bool is_map = value.is_object();
            std::string text(1, is_map ? '{' : '[');
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) text += ", ";
                first = false;
                // Only map entries have a key; asking a list's iterator for one throws.
                if (is_map) text += platform::quoted(it.key()) + ": ";
                text += nested_form(*it);
            }
            text += is_map ? '}' : ']';
            return text;
        }
        // Numbers and truth values. display_value comes back here only for maps and lists, which
        // are handled above, so the two cannot call each other without end.
        default: return display_value(value);
    }
}

}  // namespace

std::string display_value(const model::Json& value) {
    switch (value.type()) {
        case model::Json::value_t::string: return value.get<std::string>();
        case model::Json::value_t::boolean: return value.get<bool>() ? "True" : "False";
        case model::Json::value_t::null:
        case model::Json::value_t::discarded: return {};
        case model::Json::value_t::object:
        case model::Json::value_t::array: return nested_form(value);
        // Numbers end up here, in the form they have in JSON.
        default: return value.dump();
    }
}

std::string group_thousands(std::uint64_t number) {
    std::string digits = std::to_string(number);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: in 1234567 that is at i = 1 (6 left) and i = 4 (3 left). The test i > 0 keeps 123
        // from becoming ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string_view pill_class(std::string_view status) {
    if (status == "OK") return "ok";
    if (status == "OSTRZEŻENIA" || status == "BEZ XSD") return "warn";
    // A status not listed above, an empty one included, is shown as bad, so a new good status word
    // has to be added here.
    return "bad";
}

std::string_view overview_xsd_word(std::optional<bool> xsd_valid) {
    // Tests whether there is a result at all, not whether it is true; a failed check goes on to
    // the next line.
    if (!xsd_valid) return "NIE SPRAWDZANO";
    return *xsd_valid ? "TAK" : "NIE";
}

std::string_view section_xsd_word(std::optional<bool> xsd_valid) {
    if (!xsd_valid) return "NIE SPRAWDZANO";
    return *xsd_valid ? "ZGODNY" : "NIEZGODNY";
}

std::string base_name(std::string_view path) {
    // Trailing separators do not count, as "/a/b/" names "b".
    std::filesystem::path whole = platform::path_of_utf8(path);
    auto name = whole.filename();
    // For "/a/b/" filename() is empty and the parent path is "/a/b", which gives "b". The root
    // alone has no name and gives an empty text.
    if (name.empty()) name = whole.parent_path().filename();
    return platform::utf8_of(name);
}

std::string grouped_count(std::int64_t count, const platform::PolishNoun& noun) {
    return platform::polish_count(count) + " " + std::string(platform::plural_form(count, noun));
}

std::string_view finding_place(const model::Issue& issue) {
    // The view points into `issue`, so it must not be kept longer than the finding itself.
    if (!issue.field_path.empty()) return issue.field_path;
    if (!issue.path.empty()) return issue.path;
    return "-";
}

std::string polish_day(int day, int month, int year) {
    char text[40];
    // The widths are minimums: day 5 becomes "05", while longer numbers are not cut. Even three
    // extreme int values fit the buffer.
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", day, month, year);
    return text;
}

std::string polish_date(std::string_view iso) {
    const auto date = platform::parse_iso_date(iso);
    return date ? polish_day(date->day, date->month, date->year) : std::string(iso);
}

}  // namespace veltrona::outputs
