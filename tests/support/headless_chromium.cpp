#include "support/headless_chromium.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace veltrona::testing {

namespace fs = std::filesystem;

std::string find_program(const std::vector<std::string>& names) {
    std::string search = std::getenv("PATH") ? std::getenv("PATH") : "";
    search += ":/usr/bin";
    std::stringstream folders(search);
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (folder.empty()) continue;
        // Folder order beats name order: with names {a, b}, a b in the first folder wins over an a
        // in the second.
        for (const auto& name : names) {
            fs::path candidate = fs::path(folder) / name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        }
    }
    return {};
}

HeadlessChromium::HeadlessChromium(std::string program, fs::path work_folder)
    : program_(std::move(program)), folder_(std::move(work_folder)) {
    // Uses folder_, since work_folder has been moved from by now.
    fs::create_directories(folder_ / "home");
}

ProcessOutcome HeadlessChromium::open(const fs::path& page, const std::vector<std::string>& action) {
    const fs::path home = folder_ / "home";
    const std::map<std::string, std::string> environment = {{"HOME", home.string()},
                                                            {"XDG_CONFIG_HOME", (home / "config").string()},
                                                            {"XDG_CACHE_HOME", (home / "cache").string()}};
    // The counter is raised before use, giving profile-1, profile-2 and so on, so no call reuses
    // the profile of an earlier one on this object.
    std::vector<std::string> arguments = {"--headless",
                                          "--no-sandbox",
                                          "--disable-gpu",
                                          "--disable-quic",
                                          "--no-first-run",
                                          "--disable-background-networking",
                                          "--disable-component-update",
                                          "--disable-sync",
                                          "--user-data-dir=" + (folder_ / ("profile-" + std::to_string(++profiles_))).string()};
    arguments.insert(arguments.end(), action.begin(), action.end());
    arguments.push_back("file://" + page.string());
    return run_process(program_, arguments, folder_.string(), environment);
}

ProcessOutcome HeadlessChromium::print_to_pdf(const fs::path& page, const fs::path& pdf) {
    return open(page, {"--no-pdf-header-footer", "--print-to-pdf=" + pdf.string()});
}

namespace {

std::string pdf_text_with(const std::filesystem::path& pdf, std::vector<std::string> options) {
    std::string pdftotext = find_program({"pdftotext"});
    if (pdftotext.empty()) throw std::runtime_error("pdftotext is not installed (Debian package 'poppler-utils')");
    options.insert(options.end(), {"-enc", "UTF-8", pdf.string(), "-"});
    ProcessOutcome read = run_process(pdftotext, options);
    if (read.status != 0) throw std::runtime_error("pdftotext failed: " + read.err);
    return read.out;
}

}  // namespace

std::string pdf_text(const std::filesystem::path& pdf) { return pdf_text_with(pdf, {}); }

std::string pdf_layout_text(const std::filesystem::path& pdf) { return pdf_text_with(pdf, {"-layout"}); }

}  // namespace veltrona::testing
