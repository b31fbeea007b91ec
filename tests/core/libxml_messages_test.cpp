// libxml2 prints what no handler of a context takes to the standard error stream. The real
// terminal program must say only its own lines: never libxml2's text, never a line of a
// file that a hostile schema names.
#include "support/files.h"
#include "support/hostile_inputs_table.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrona {
namespace {

// Runs the program twice, once with a schema that includes a file that is not XML and once with a
// document that cannot be decoded, then searches the captured output for text that should not be
// there.
TEST(LibxmlMessages, NeverReachTheTerminal) {
    testing::TempFolder folder;
    // TAJNE is the marker searched for below. The file lies beside the schema, so the relative
    // schemaLocation resolves to it.
    folder.write("sekret.txt", "root:TAJNE-HASLO:19000:0:99999:7:::\n");
    const std::string schema = folder
                                   .write("zly.xsd",
                                          "<?xml version='1.0'?><xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
                                          "<xs:include schemaLocation='sekret.txt'/></xs:schema>")
                                   .string();
    // A valid document, so that the schema alone accounts for the first run's exit status.
    const std::string valid = folder.write("poprawny.xml", testing::valid_sample()).string();
    // 0x98 has no character in windows-1250.
    const std::string undefined_byte =
        folder.write("cp1250.xml", "<?xml version='1.0' encoding='windows-1250'?>\n<JPK>\x98</JPK>").string();
    const std::map<std::string, std::string> environment = {{"LOCALAPPDATA", (folder.path() / "appdata").string()}};
    // Takes the arguments by value, so adding the report path leaves the caller's list alone. Both
    // runs name the same report, which is not read here.
    auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"--out", (folder.path() / "raport.html").string()});
        return testing::run_process(VELTRONA_BINARY, arguments, folder.path().string(), environment);
    };

    auto included = run({"--xsd", schema, "--xml", valid});
    EXPECT_EQ(included.status, 2);
    EXPECT_TRUE(included.err.starts_with("BLAD SCHEMATU: Nie mozna skompilowac wybranego XSD")) << included.err;
    auto encoding = run({"--without-xsd", "--xml", undefined_byte});
    EXPECT_EQ(encoding.status, 1);

    const bool secret_shown = (included.out + included.err + encoding.out + encoding.err).find("TAJNE") != std::string::npos;
    // libxml2 writes lines such as "file:1: parser error : ...", which the first pattern matches
    // in either run.
    const bool libxml_lines = (included.err + encoding.err).find(" error : ") != std::string::npos ||
                              included.err.find("parser error") != std::string::npos;
    // The sentence must match the documented outcome word for word, so a change of wording here
    // needs the same change there.
    const std::string seen = std::string(secret_shown ? "a line of the named file is shown" : "no line of the named file is shown") +
                             "; " + (libxml_lines ? "libxml2's own lines reach the standard error stream"
                                                  : "the standard error stream holds only the program's message") +
                             "; the document with an undefined byte ends with status " + std::to_string(encoding.status) +
                             " and " + (encoding.err.empty() ? "nothing" : "text") + " on the standard error stream";
    EXPECT_EQ(testing::documented_outcome("LEAK-LIBXML2-STDERR"), seen) << included.err << encoding.err;
}

}  // namespace
}  // namespace veltrona
