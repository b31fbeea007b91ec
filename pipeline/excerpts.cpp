#include "pipeline/excerpts.h"

#include "platform/value_columns.h"

#include <vector>

namespace veltrona::core {
namespace {

// The pieces of the lines around every place: the finding's line and its neighbours, each
// cut around `column_of(place)`.
template <class ColumnOf>
std::map<platform::LinePlace, platform::LinePiece> pieces_around(platform::InputFile& file,
                                                                const std::set<ExcerptPlace>& places,
                                                                ColumnOf column_of) {
    std::vector<platform::LinePlace> wanted;
    wanted.reserve(places.size() * 3);
    for (const auto& place : places)
        for (long number = place.line - 1; number <= place.line + 1; ++number)
            if (number >= 1) wanted.emplace_back(number, column_of(place));
    return platform::read_line_pieces(file, wanted, EXCERPT_WIDTH);
}

}  // namespace

void attach_excerpts(platform::InputFile& file, FileResult& result) {
    const auto& places = result.excerpt_places();
    if (places.empty()) return;
    const auto own_column = [](const ExcerptPlace& place) { return place.column; };
    auto pieces = pieces_around(file, places, own_column);

    // Findings without a column on a line too long to show whole: their values tell where
    // on the line to look. One more reading finds them, another cuts the lines there.
    std::map<long, std::set<std::string>> values_wanted;
    std::set<ExcerptPlace> placed_by_value;
    for (const auto& place : places) {
        if (place.value.empty()) continue;
        const auto own = pieces.find({place.line, place.column});
        if (own == pieces.end() || !own->second.cut_after) continue;
        values_wanted[place.line].insert(place.value);
        placed_by_value.insert(place);
    }
    std::map<std::pair<long, std::string>, long> value_columns;
    if (!values_wanted.empty()) {
        value_columns = platform::value_columns(file, values_wanted);
        std::erase_if(placed_by_value,
                      [&](const ExcerptPlace& place) { return !value_columns.contains({place.line, place.value}); });
    }
    const auto column_of = [&](const ExcerptPlace& place) {
        const auto found = value_columns.find({place.line, place.value});
        return found != value_columns.end() ? found->second : place.column;
    };
    if (!placed_by_value.empty()) pieces.merge(pieces_around(file, placed_by_value, column_of));

    for (const auto& place : places) {
        const long column = column_of(place);
        if (!pieces.contains({place.line, column})) continue;  // the file changed since, or has fewer lines
        Excerpt excerpt;
        for (long number = place.line - 1; number <= place.line + 1; ++number)
            if (auto found = pieces.find({number, column}); found != pieces.end())
                excerpt.lines.push_back({number, found->second});
        result.excerpts.emplace(place, std::move(excerpt));
    }
}

}  // namespace veltrona::core
