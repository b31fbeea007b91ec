#include "validator/cross_file_line.h"

#include "platform/text.h"
#include "platform/utf8_path.h"

namespace veltrona::validator {

std::string cross_file_line(const model::CrossFileResult& result) {
    std::string status = model::status_text(result.status());
    // The files' lines pad their status to 13 characters; this line keeps their column.
    const std::size_t width = platform::code_point_count(status);
    if (width < 13) status.append(13 - width, ' ');
    auto name = [](const std::string& path) {
        return platform::printable_form(platform::utf8_of(platform::path_of_utf8(path).filename()));
    };
    // Last year's file and the files compared with it; a series' files in the order of their periods.
    const char* after_first = result.series ? ", " : " → ";
    std::string names;
    for (std::size_t i = 0; i < result.files.size(); ++i) names += (i == 0 ? "" : i == 1 ? after_first : ", ") + name(result.files[i]);
    std::string facts;
    if (result.series) {
        facts = result.series->covers_whole_year ? "  |  obejmuje cały rok" : "  |  nie obejmuje całego roku";
        std::string set_aside;
        for (const auto& member : result.series->members)
            if (!member.used) set_aside += (set_aside.empty() ? "" : ", ") + name(member.file);
        if (!set_aside.empty()) facts += "  |  pominięte starsze wersje: " + set_aside;
    }
    if (result.comparison) facts = "  |  " + model::comparison_summary(*result.comparison);
    return status + " " + result.title + "  |  " + names + facts + "  |  błędy=" + std::to_string(result.errors()) +
           " ostrzeżenia=" + std::to_string(result.warnings());
}

}  // namespace veltrona::validator
