#include "pipeline/excerpts.h"

#include "platform/value_columns.h"

#include <vector>

namespace veltrona::pipeline {
namespace {

// The pieces of the lines around every place: the finding's line and its neighbours, each
// cut around `column_of(place)`.
template <class ColumnOf>
std::map<platform::LinePlace, platform::LinePiece> pieces_around(platform::InputFile& file,
                                                                const std::set<model::ExcerptPlace>& places,
                                                                ColumnOf column_of) {
    std::vector<platform::LinePlace> wanted;
    wanted.reserve(places.size() * 3);
    for (const auto& place : places)
        for (long number = place.line - 1; number <= place.line + 1; ++number)
            if (number >= 1) wanted.emplace_back(number, column_of(place));
    return platform::read_line_pieces(file, wanted, model::EXCERPT_WIDTH);
}

}  // namespace

void attach_excerpts(platform::InputFile& file, model::FileResult& result) {
    const auto& places = result.excerpt_places();
    if (places.empty()) return;
    const auto own_column = [](const model::ExcerptPlace& place) { return place.column; };
    auto pieces = pieces_around(file, places, own_column);

    // On a line too long to show whole, a column (in characters, as libxml2 counts them)
    // becomes the byte column of its character, and a finding without a column is placed
    // where the line holds its value. One more reading finds them, another cuts the lines there.
    std::map<long, std::set<long>> columns_wanted;
    std::map<long, std::set<std::string>> values_wanted;
    for (const auto& place : places) {
        const auto own = pieces.find({place.line, place.column});
        if (own == pieces.end() || !(own->second.cut_before || own->second.cut_after)) continue;
        if (place.column > 0) {
            columns_wanted[place.line].insert(place.column);
        } else if (!place.value.empty()) {
            values_wanted[place.line].insert(place.value);
        }
    }
    const auto found_columns = platform::byte_columns(file, columns_wanted);
    const auto value_columns = platform::value_columns(file, values_wanted);
    std::map<model::ExcerptPlace, long> moved;  // the places cut elsewhere, with their byte columns
    for (const auto& place : places) {
        if (place.column > 0) {
            if (auto found = found_columns.find({place.line, place.column});
                found != found_columns.end() && found->second != place.column)
                moved.emplace(place, found->second);
        } else if (auto found = value_columns.find({place.line, place.value}); found != value_columns.end()) {
            moved.emplace(place, found->second);
        }
    }
    const auto column_of = [&](const model::ExcerptPlace& place) {
        const auto found = moved.find(place);
        return found != moved.end() ? found->second : place.column;
    };
    if (!moved.empty()) {
        std::set<model::ExcerptPlace> moved_places;
        for (const auto& [place, column] : moved) moved_places.insert(place);
        pieces.merge(pieces_around(file, moved_places, column_of));
    }

    for (const auto& place : places) {
        const long column = column_of(place);
        if (!pieces.contains({place.line, column})) continue;  // the file changed since, or has fewer lines
        model::Excerpt excerpt;
        for (long number = place.line - 1; number <= place.line + 1; ++number)
            if (auto found = pieces.find({number, column}); found != pieces.end())
                excerpt.lines.push_back({number, found->second});
        result.excerpts.emplace(place, std::move(excerpt));
    }
}

}  // namespace veltrona::pipeline
