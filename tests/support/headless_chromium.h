#pragma once
// Headless Chromium and poppler's pdftotext for tests that look at a page the way a browser
// lays it out: a fresh profile and home for every call, nothing but local files loaded.

#include "support/process.h"

#include <filesystem>
#include <string>
#include <vector>

namespace veltrona::testing {

// The first program of `names` found on PATH or in /usr/bin; empty when none is installed.
std::string find_program(const std::vector<std::string>& names);

class HeadlessChromium {
public:
    // `work_folder` receives the profiles and the home of the browser.
    HeadlessChromium(std::string program, std::filesystem::path work_folder);

    // Opens `page` with the `action` flags (e.g. "--dump-dom", "--print-to-pdf=...").
    ProcessOutcome open(const std::filesystem::path& page, const std::vector<std::string>& action);

    // Prints `page` to `pdf` without header and footer lines.
    ProcessOutcome print_to_pdf(const std::filesystem::path& page, const std::filesystem::path& pdf);

private:
    std::string program_;
    std::filesystem::path folder_;
    int profiles_ = 0;
};

// The text of a PDF as pdftotext reads it, in reading order; throws when it cannot be read.
std::string pdf_text(const std::filesystem::path& pdf);
// The same with each line of the page kept as one line, its words in their places
// (pdftotext -layout): a column of numbers beside a column of text reads row by row.
std::string pdf_layout_text(const std::filesystem::path& pdf);

}  // namespace veltrona::testing
