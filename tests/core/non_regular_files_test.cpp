// Inputs that are no regular files: devices that never end, a pipe without a writer, a
// folder. The real terminal program refuses each before reading it, as a document and as a
// schema, and ends at once (run under `timeout`, so a regression shows as status 124).
#include "support/files.h"
#include "support/hostile_inputs_table.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace veltrona {
namespace {

TEST(SpecialFiles, AreRefusedBeforeAnyByteIsRead) {
    testing::TempFolder folder;
    const std::string pipe = (folder.path() / "potok.xml").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string directory = (folder.path() / "folder.xml").string();
    std::filesystem::create_directories(directory);
    // A listening place of a local socket: opening it as a file fails, and it must be named as what it is.
    const std::string socket_path = (folder.path() / "gniazdo.xml").string();
    const int socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket_fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    socket_path.copy(address.sun_path, socket_path.size());
    ASSERT_EQ(::bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(socket_fd);
    const std::string valid = folder.write("poprawny.xml", testing::valid_sample()).string();
    const std::string schema = testing::official_schema().string();
    const std::map<std::string, std::string> environment = {{"LOCALAPPDATA", (folder.path() / "appdata").string()}};
    auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"30", VELTRONA_BINARY});
        arguments.insert(arguments.end(), {"--out", (folder.path() / "raport.html").string(), "--show-issues", "1"});
        return testing::run_process("/usr/bin/timeout", arguments, folder.path().string(), environment);
    };

    bool documents_refused = true;
    for (const std::string& input : {std::string("/dev/zero"), std::string("/dev/urandom"), pipe, directory, socket_path}) {
        auto outcome = run({"--xsd", schema, "--xml", input});
        const std::string expected = "Nie mozna odczytac pliku XML: '" + input + "' nie jest zwykłym plikiem.";
        const bool refused = outcome.status == 1 && outcome.out.find(expected) != std::string::npos;
        EXPECT_TRUE(refused) << input << " status " << outcome.status << "\n" << outcome.out << outcome.err;
        documents_refused = documents_refused && refused;
    }
    bool schemas_refused = true;
    for (const std::string& input : {std::string("/dev/zero"), pipe, directory, socket_path}) {
        auto outcome = run({"--xsd", input, "--xml", valid});
        const std::string expected =
            "BLAD SCHEMATU: Nie mozna odczytac pliku XSD: '" + input + "' nie jest zwykłym plikiem.\n";
        const bool refused = outcome.status == 2 && outcome.err == expected;
        EXPECT_TRUE(refused) << input << " status " << outcome.status << "\n" << outcome.out << outcome.err;
        schemas_refused = schemas_refused && refused;
    }
    const std::string seen =
        std::string(documents_refused ? "each document ends at once with status 1 and the finding"
                                      : "not every document was refused") +
        " \"Nie mozna odczytac pliku XML: '…' nie jest zwykłym plikiem.\"; " +
        (schemas_refused ? "each schema ends the run at once with status 2 and" : "not every schema was refused with") +
        " \"BLAD SCHEMATU: Nie mozna odczytac pliku XSD: '…' nie jest zwykłym plikiem.\"";
    EXPECT_EQ(testing::documented_outcome("FILE-SPECIAL-FILES"), seen);
}

// A schema set whose import (or an include of an import) is a named pipe without a writer:
// every file of the set is screened like the main file, so the compilation fails at once
// instead of waiting for a writer.
TEST(SpecialFiles, SchemaFileOfASetThatIsNoRegularFileEndsTheCompilationAtOnce) {
    const std::filesystem::path local = testing::official_schema().parent_path();
    std::string seen;
    for (const std::string name : {"StrukturyDanych_v10-0E.xsd", "KodyKrajow_v10-0E.xsd"}) {
        SCOPED_TRACE(name);
        testing::TempFolder folder;
        const std::filesystem::path set = folder.path() / "schemat";
        std::filesystem::copy(local, set);
        std::filesystem::remove(set / name);
        ASSERT_EQ(::mkfifo((set / name).c_str(), 0600), 0);
        const std::string valid = folder.write("poprawny.xml", testing::valid_sample()).string();
        auto outcome = testing::run_process(
            "/usr/bin/timeout",
            {"30", VELTRONA_BINARY, "--xsd", (set / testing::official_schema().filename()).string(), "--xml", valid,
             "--out", (folder.path() / "raport.html").string()},
            folder.path().string(), {{"LOCALAPPDATA", (folder.path() / "appdata").string()}});
        const std::string expected = "BLAD SCHEMATU: Nie mozna skompilowac wybranego XSD (sprawdz jego pliki importowane).\n";
        EXPECT_EQ(outcome.status, 2) << outcome.out << outcome.err;
        EXPECT_TRUE(outcome.err.starts_with(expected)) << outcome.err;
        seen += std::string(seen.empty() ? "" : "; ") + name + ": status " + std::to_string(outcome.status) +
                (outcome.err.starts_with(expected) ? ", \"" + expected.substr(0, expected.size() - 1) + "\"" : ", other text");
    }
    EXPECT_EQ(testing::documented_outcome("XSD-SET-FILE-PIPE"), seen) << "outcome: " << seen;
}

}  // namespace
}  // namespace veltrona
