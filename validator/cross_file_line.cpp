#include "validator/cross_file_line.h"

#include "platform/text.h"
#include "platform/utf8_path.h"

namespace veltrona::validator {

std::string cross_file_line(const core::CrossFileResult& result) {
    std::string status = core::status_text(result.status());
    // The files' lines pad their status to 13 characters; this line keeps their column.
    const std::size_t width = platform::code_point_count(status);
    if (width < 13) status.append(13 - width, ' ');
    std::string names;
    for (std::size_t i = 0; i < result.files.size(); ++i) {
        if (i > 0) names += i == 1 ? " → " : ", ";
        names += platform::printable_form(platform::utf8_of(platform::path_of_utf8(result.files[i]).filename()));
    }
    return status + " " + result.title + "  |  " + names + "  |  błędy=" + std::to_string(result.errors()) +
           " ostrzeżenia=" + std::to_string(result.warnings());
}

}  // namespace veltrona::validator
