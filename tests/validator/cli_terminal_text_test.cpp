// Outside texts (file and folder names, control-file cells, XML values, arguments) reach the
// terminal with their control characters escaped, never as bytes a terminal acts on.
#include "support/files.h"
#include "support/hostile_inputs_table.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>

#include <string>
#include <string_view>
#include <vector>

namespace veltrona {
namespace {

// What a terminal would act on or what hides text, as hexadecimal bytes: C0 controls other
// than the line feed, DEL, C1 controls (U+0080-U+009F), the bidirectional overrides and
// isolates, and bytes that are not UTF-8.
std::vector<std::string> raw_controls(std::string_view text) {
    std::vector<std::string> found;
    auto note = [&](std::size_t at, std::size_t size) {
        std::string bytes;
        char hex[4];
        for (std::size_t i = 0; i < size; ++i) {
            std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(text[at + i]));
            bytes += hex;
        }
        found.push_back(bytes);
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if ((byte < 0x20 && byte != '\n') || byte == 0x7F) note(i, 1);
            ++i;
            continue;
        }
        const std::size_t size = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
        bool well_formed = size != 0 && byte <= 0xF4 && i + size <= text.size();
        for (std::size_t k = 1; well_formed && k < size; ++k)
            well_formed = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!well_formed) {
            note(i, 1);
            ++i;
            continue;
        }
        char32_t code_point = byte & (size == 2 ? 0x1F : size == 3 ? 0x0F : 0x07);
        for (std::size_t k = 1; k < size; ++k) code_point = (code_point << 6) | (text[i + k] & 0x3F);
        const bool c1 = code_point >= 0x80 && code_point <= 0x9F;
        const bool bidi = (code_point >= 0x202A && code_point <= 0x202E) || (code_point >= 0x2066 && code_point <= 0x2069);
        if (c1 || bidi) note(i, size);
        i += size;
    }
    return found;
}

TEST(TerminalText, ControlCharactersFromOutsideTextsAreShownEscaped) {
    testing::TempFolder folder;
    const std::string schema = testing::official_schema().string();
    const std::string valid = folder.write("poprawny.xml", testing::valid_sample()).string();
    // Rewrites the terminal's title and clears its screen when printed raw; in capitals, as the
    // PD map's marks are read in capitals.
    const std::string takeover = "\x1b]0;PRZEJETE\x07\x1b[2J";
    const std::string takeover_shown = "\\x1b]0;PRZEJETE\\x07\\x1b[2J";

    const std::string titled = folder.write("tytul" + takeover + ".xml", testing::valid_sample()).string();
    const std::string not_utf8 = folder.write("zly\xff\xfe.xml", testing::valid_sample()).string();
    // The map's separator ";" cannot be in its cell: clear the screen and ring the bell instead.
    const std::string map = folder.write("mapa.csv", "konto;znacznik_pd\n402;PD1\x1b[2J\x1b[3J\x07\n").string();
    const std::string map_named = folder.write("mapa" + takeover + ".csv", "konto;znacznik_pd\n401;PD1 \xb9\xea\n").string();
    // A CSI control of its own (U+009B) and a right-to-left override (U+202E) in the NIP.
    const std::string nip = folder.write(
        "nip.xml", testing::replace_once(testing::valid_sample(), "6772314807", "67723\u009b2J\u202e14807")).string();

    struct Case {
        std::string source;
        std::vector<std::string> arguments;
        std::string shown;  // the outside text as the terminal must show it
    };
    const Case cases[] = {
        {"file name", {"--xsd", schema, "--xml", titled, "--show-issues", "0"},
         "OK            tytul" + takeover_shown + ".xml  |  XSD=True"},
        {"file name not in UTF-8", {"--xsd", schema, "--xml", not_utf8, "--show-issues", "0"},
         "OK            zly\\xff\\xfe.xml  |  XSD=True"},
        {"PD map cell", {"--xsd", schema, "--xml", valid, "--pd-map", map, "--show-issues", "50"},
         "a mapa kontrolna wskazuje PD1\\x1b[2J\\x1b[3J\\x07."},
        {"XML value", {"--xsd", schema, "--xml", nip, "--show-issues", "50"}, "„67723\\x9b2J\\u202e14807”"},
        {"control file name", {"--xsd", schema, "--xml", valid, "--pd-map", map_named},
         "Plik kontrolny nie jest tekstem UTF-8: mapa" + takeover_shown + ".csv"},
        {"folder name", {"--folder", "brak" + takeover}, "Nie znaleziono folderu: brak" + takeover_shown + "\n"},
        {"unknown option", {"--xml", valid, "--nieznana" + takeover}, "unrecognized arguments: --nieznana" + takeover_shown},
    };
    int clean = 0, escaped = 0;
    for (const auto& c : cases) {
        auto outcome = testing::run_process(VELTRONA_BINARY, c.arguments, folder.path().string(),
                                            {{"LOCALAPPDATA", (folder.path() / "appdata").string()}});
        const std::string printed = outcome.out + outcome.err;
        const auto raw = raw_controls(printed);
        EXPECT_EQ(raw, std::vector<std::string>{}) << c.source << "\n" << printed;
        EXPECT_NE(printed.find(c.shown), std::string::npos) << c.source << "\n" << printed;
        clean += raw.empty() ? 1 : 0;
        escaped += printed.find(c.shown) != std::string::npos ? 1 : 0;
    }

    const std::string runs = std::to_string(std::size(cases));
    const std::string seen = std::to_string(clean) + " of " + runs +
                             " runs put no raw control character and no byte outside UTF-8 on the terminal; " +
                             std::to_string(escaped) + " of " + runs + " show the text escaped";
    EXPECT_EQ(testing::documented_outcome("CLI-TERMINAL-CONTROL-CHARACTERS"), seen) << "outcome: " << seen;
}

}  // namespace
}  // namespace veltrona
