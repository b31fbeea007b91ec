// The window's schema line: what the per-user set on disk tells of itself, and moments in the
// local time of the user's clock.
#include "schema_setup/schema_bundle.h"
#include "support/files.h"
#include "validator/schema_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>

namespace veltrona::testing {
namespace {

namespace fs = std::filesystem;
using validator::SchemaInUse;

// The clock of Warsaw for the life of the object.
class WarsawTime {
public:
    // The old value is copied into a string before setenv, which may invalidate the pointer getenv
    // returned. TZ belongs to the whole process, so no other thread should be using local time
    // meanwhile; tzset makes the C library take up the change.
    WarsawTime() {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        ::setenv("TZ", "Europe/Warsaw", 1);
        ::tzset();
    }
    ~WarsawTime() {
        if (previous_) {
            ::setenv("TZ", previous_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    // Empty when TZ was not set at all, so the destructor removes the variable instead of leaving
    // it set to an empty string.
    std::optional<std::string> previous_;
};

TEST(SchemaLine, MomentsAreWrittenInLocalTime) {
    // Must be a named object: a temporary would put the old zone back before the first check.
    WarsawTime warsaw;
    // Winter time is UTC+1, so 09:15 becomes 10:15.
    EXPECT_EQ(validator::local_moment_of_utc("2026-12-17T09:15:00Z"), "17.12.2026 10:15");
    // UTC+2 carries 22:30 past midnight into the next day; the 59 seconds are dropped, not rounded
    // up.
    EXPECT_EQ(validator::local_moment_of_utc("2026-07-01T22:30:59Z"), "02.07.2026 00:30");  // summer time
    // A date that does not exist comes back unchanged, as does empty text below.
    EXPECT_EQ(validator::local_moment_of_utc("2026-02-30T10:00:00Z"), "2026-02-30T10:00:00Z");
    EXPECT_EQ(validator::local_moment_of_utc(""), "");
}

TEST(SchemaLine, TellsTheSetOnDiskAsTheNextRunFindsIt) {
    TempFolder folder;
    const fs::path main_xsd = folder.path() / "xsd_v1-1" / "main.xsd";
    EXPECT_EQ(validator::schema_line_text(validator::installed_schema_in_use(main_xsd)),
              "Schemat: MF, zostanie pobrany przy pierwszej kontroli");

    schema_setup::install_bundled_schema(main_xsd, VELTRONA_SCHEMA_DIR);
    const SchemaInUse installed = validator::installed_schema_in_use(main_xsd);
    EXPECT_EQ(installed.kind, SchemaInUse::Kind::bundled);
    // The moment depends on when the test runs, so the expected line is built from it; an empty
    // one would make that check meaningless.
    ASSERT_FALSE(installed.since.empty());
    EXPECT_EQ(validator::schema_line_text(installed), "Schemat: wbudowany MF 1-1, w użyciu od " + installed.since);

    // A file of the set changed since: the next run puts the shipped set back.
    std::ofstream(main_xsd, std::ios::app) << "<!-- zmiana -->";
    // The state is read from disk again, since `installed` describes the set before the change.
    // The temporary stream above has already closed, so the added text is in the file.
    EXPECT_EQ(validator::schema_line_text(validator::installed_schema_in_use(main_xsd)),
              "Schemat: kopia MF zmieniona — kontrola użyje wbudowanego MF 1-1");
}

TEST(SchemaLine, NamesEveryKindOfSchema) {
    struct Case {
        SchemaInUse schema;
        std::string line;
    };
    // Fields left out keep their defaults: the bundled case has no `since`, and its line ends
    // after the version. From "JPK_KR_PD(1), XSD v1-1" only "1-1" is shown.
    for (const auto& [schema, line] : std::vector<Case>{
             {{.kind = SchemaInUse::Kind::downloaded, .version = "JPK_KR_PD(1), XSD v1-1", .since = "17.12.2026 10:15"},
              "Schemat: MF 1-1, pobrany dnia 17.12.2026 10:15"},
             {{.kind = SchemaInUse::Kind::bundled, .version = "1-1"}, "Schemat: wbudowany MF 1-1"},
             {{.kind = SchemaInUse::Kind::given_file, .since = "05.01.2027 09:30", .file = "moj.xsd"},
              "Schemat: podany plik moj.xsd, od 05.01.2027 09:30"},
             {{.kind = SchemaInUse::Kind::without_xsd}, "Schemat: bez XSD (tylko kontrole księgowe)"},
         }) {
        EXPECT_EQ(validator::schema_line_text(schema), line);
    }
}

}  // namespace
}  // namespace veltrona::testing
