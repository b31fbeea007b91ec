// A file that cannot be opened for reading yields a finding without a line and column,
// and every place that shows the finding says so: no "Wiersz: 0" anywhere.
#include "outputs/report.h"
#include "pipeline/pipeline.h"
#include "support/files.h"
#include "support/process.h"
#include "validator/issue_dialog.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace veltrona::validator {
namespace {

namespace fs = std::filesystem;
using testing::in_child;
using testing::read_text;
using testing::TempFolder;

TEST(UnreadableFile, FindingHasNoLineInTheResultTheDialogAndTheReport) {
    TempFolder folder;
    const fs::path xml = folder.write("zablokowany.xml", testing::valid_sample());
    const fs::path report = folder.path() / "raport.html";
    const fs::path dialog = folder.path() / "okno.txt";

    // The file exists and its size can be read, but opening it fails: it has mode 000 and
    // the child gives up every capability first (root would read it all the same).
    fs::permissions(xml, fs::perms::none);
    int code = in_child([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct none[2]{};
        if (::syscall(SYS_capset, &header, none) != 0) return 11;
        model::FileResult result = pipeline::validate_file(xml, std::nullopt);
        if (result.issues.size() != 2 || result.issues[1].code != "NIEPOPRAWNY_XML") return 13;
        const model::Issue& issue = result.issues[1];
        if (issue.message.find("[Errno 13] Permission denied") == std::string::npos) return 14;
        if (issue.line || issue.column) return 15;
        testing::write_text(dialog, issue_copy_text(result, issue));
        std::vector<model::FileResult> results;
        results.push_back(std::move(result));
        outputs::write_reports(results, report);
        return 0;
    });
    ASSERT_EQ(code, 0) << "11: capabilities kept, 13: other findings, 14: another failure, 15: the finding has a "
                          "line or a column";

    const std::string details = read_text(dialog);
    EXPECT_TRUE(details.starts_with("BŁĄD · XML · wiersz nieznany\n")) << details;
    EXPECT_NE(details.find("\nWiersz: —\nKolumna: —\nXPath: —\n"), std::string::npos) << details;

    const std::string html = read_text(report);
    EXPECT_NE(html.find("NIEPOPRAWNY_XML</div></td><td>-</td><td class=\"issue-description\">Nie mozna odczytac "
                        "pliku: "),
              std::string::npos);
    EXPECT_EQ(html.find("Wiersz:"), std::string::npos);
}

}  // namespace
}  // namespace veltrona::validator
