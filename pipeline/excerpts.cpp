#include "pipeline/excerpts.h"

#include <vector>

namespace veltrona::core {

void attach_excerpts(const std::filesystem::path& xml_path, FileResult& result) {
    const auto& places = result.excerpt_places();
    if (places.empty()) return;
    std::vector<platform::LinePlace> wanted;
    wanted.reserve(places.size() * 3);
    for (const auto& [line, column] : places)
        for (long number = line - 1; number <= line + 1; ++number)
            if (number >= 1) wanted.emplace_back(number, column);
    const auto pieces = platform::read_line_pieces(xml_path, wanted, EXCERPT_WIDTH);
    for (const auto& place : places) {
        const auto& [line, column] = place;
        if (!pieces.contains({line, column})) continue;  // the file changed since, or has fewer lines
        Excerpt excerpt;
        for (long number = line - 1; number <= line + 1; ++number)
            if (auto found = pieces.find({number, column}); found != pieces.end())
                excerpt.lines.push_back({number, found->second});
        result.excerpts.emplace(place, std::move(excerpt));
    }
}

}  // namespace veltrona::core
