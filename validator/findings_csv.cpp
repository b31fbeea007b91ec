/*
 * Turns the findings that pass a filter into rows of text and hands them to an atomic writer in
 * blocks. Each finding is read, matched, numbered and appended to a buffer, with csv_field shaping
 * every field of the row. The numbers count the written rows, so a filtered export still runs 1,
 * 2, 3. The target is in place after commit(), which has to follow the last write.
 */
#include "validator/findings_csv.h"

#include "platform/atomic_file.h"

namespace veltrona::validator {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kHeader[] = {"Lp.",   "Poziom",        "Kod",  "Kategoria",     "Wiersz",
                                        "Konto", "Nazwa konta", "Pole", "Wartość pola", "Opis"};

void append_row(std::string& out, std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (auto field : fields) {
        if (!first) out += ';';
        out += csv_field(field);
        first = false;
    }
    out += "\r\n";
}

}  // namespace

std::string csv_field(std::string_view value) {
    std::string text;
    // What a spreadsheet would run as a formula is shown as text.
    if (!value.empty() && std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos) text += '\'';
    text += value;
    // The apostrophe is already in the text here, so it lands inside the quotes: =A1;B becomes
    // "'=A1;B". Quotes in the value are doubled: a;"b" becomes "a;""b""".
    if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::int64_t write_findings_csv(const model::FileResult& result, const FindingFilter& filter,
                                const std::filesystem::path& target) {
    platform::AtomicFileWriter writer(target);
    std::string out(kByteOrderMark);
    bool first = true;
    for (auto heading : kHeader) {
        if (!first) out += ';';
        out += heading;
        first = false;
    }
    out += "\r\n";
    std::int64_t written = 0;
    const FindingMatcher matches(filter);
    auto reader = result.iter_all_issues();
    while (auto finding = reader.next()) {
        if (!matches(*finding)) continue;
        ++written;
        const std::string number = std::to_string(written);
        // A missing line number, or one of zero or less, leaves the field blank.
        const std::string line = finding->line && *finding->line > 0 ? std::to_string(*finding->line) : "";
        append_row(out, {number, model::level_text(finding->level), finding->code, finding->category, line,
                         finding->account_number, finding->account_name, finding->field_path,
                         finding->field_value.value_or(""), finding->message});
        // The buffer goes out after the row that brings it to 65 536 bytes, so memory stays
        // bounded for long lists.
        if (out.size() >= (1 << 16)) {
            writer.write(out);
            out.clear();
        }
    }
    // The rest of the buffer; with no finding matched, it is the header row alone.
    writer.write(out);
    writer.commit();
    return written;
}

}  // namespace veltrona::validator
