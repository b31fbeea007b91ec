#include "model/result.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace veltrona::model {
namespace {

// A finding raised through a kind carries the kind's code and category and the level the
// catalogue gives it; a level the catalogue does not allow is refused, never written.
TEST(FindingCatalogue, AFindingIsRaisedAtALevelItsKindAllows) {
    struct Case {
        const FindingKind& kind;
        std::optional<Level> level;  // none: the kind's own level
        std::optional<Level> raised;  // none: refused
    };
    const Case cases[] = {
        {finding::BRAK_PLIKU, std::nullopt, Level::error},
        {finding::BEZ_XSD, std::nullopt, Level::warning},
        {finding::BRAK_PLIKU, Level::error, Level::error},
        {finding::BRAK_PLIKU, Level::warning, std::nullopt},
        {finding::BEZ_XSD, Level::error, std::nullopt},
        {finding::NIEZGODNA_HIERARCHIA_OBROTOW, Level::error, Level::error},
        {finding::NIEZGODNA_HIERARCHIA_OBROTOW, Level::warning, Level::warning},
        {finding::NIEZGODNA_HIERARCHIA_OBROTOW, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.kind.code()) + (c.level ? " at a named level" : " at its own level");
        FileResult result("a.xml");
        auto raise = [&] {
            if (c.level)
                result.add(c.kind, *c.level, "Komunikat.", {.line = 7});
            else
                result.add(c.kind, "Komunikat.", {.line = 7});
        };
        if (!c.raised) {
            EXPECT_THROW(raise(), std::logic_error) << label;
            EXPECT_EQ(result.issues_total(), 0) << label;
            continue;
        }
        raise();
        ASSERT_EQ(result.issues.size(), 1u) << label;
        const Issue& issue = result.issues.front();
        EXPECT_EQ(issue.code, c.kind.code()) << label;
        EXPECT_EQ(issue.category, c.kind.category()) << label;
        EXPECT_EQ(issue.level, *c.raised) << label;
        EXPECT_EQ(issue.message, "Komunikat.") << label;
        EXPECT_EQ(issue.line, 7) << label;
    }
}

// The kinds hold the table's code and category, the code in its own letters where the C++
// name has none (BŁĄD_WALIDACJI is finding::BLAD_WALIDACJI).
TEST(FindingCatalogue, KindsCarryTheTablesCodesAndCategories) {
    EXPECT_EQ(finding::BLAD_WALIDACJI.code(), "BŁĄD_WALIDACJI");
    EXPECT_EQ(finding::BLAD_WALIDACJI.category(), "XSD");
    EXPECT_EQ(finding::NIEPELNA_KONTROLA.category(), "SPÓJNOŚĆ");
    EXPECT_EQ(finding::SERIA_LUKA.category(), "SERIA_PLIKOW");
    EXPECT_EQ(finding::FOLDER_TYMCZASOWY.level_rule(), LevelRule::warning);
    EXPECT_EQ(finding::NIEZGODNA_HIERARCHIA_OBROTOW.level_rule(), LevelRule::either);
    const Issue made = make_issue(finding::ZNACZNIK_ZMIENIONY, "Znacznik.", {.field_path = "rok.xml"});
    EXPECT_EQ(made.code, "ZNACZNIK_ZMIENIONY");
    EXPECT_EQ(made.category, "POPRZEDNI_ROK");
    EXPECT_EQ(made.level, Level::warning);
    EXPECT_EQ(made.field_path, "rok.xml");
}

}  // namespace
}  // namespace veltrona::model
