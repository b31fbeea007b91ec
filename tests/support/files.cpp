/*
 * Gives tests a folder of their own on disk and whole-file reads and writes that throw on failure.
 * The folder's constructor creates it and the destructor deletes it with its contents, so paths
 * below it hold only while the object lives. Project files are reached through one base folder
 * fixed at build time.
 */
#include "support/files.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace veltrona::testing {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrona-test-XXXXXX").string();
    // mkdtemp overwrites the six X in place, so it needs the string's own writable buffer;
    // afterwards the pattern holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code error;
    // Tests may take permissions away; give them back so everything can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // Runs before the increment, which opens a subfolder to descend into it and needs the
        // rights restored here.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
    }
    std::filesystem::remove_all(path_, error);
}

std::filesystem::path TempFolder::write(const std::string& name, const std::string& content) const {
    auto path = path_ / name;
    std::filesystem::create_directories(path.parent_path());
    write_text(path, content);
    return path;
}

std::set<std::string> entries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    // An empty file inserts nothing and sets failbit on `text`, yet str() still returns an empty
    // string.
    text << in.rdbuf();
    return text.str();
}

void write_text(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string replace_once(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    // Throwing keeps a test from running on unchanged text. In "a-a", replacing "a" with "b" gives
    // "b-a".
    if (at == std::string::npos) throw std::runtime_error("fixture text not found: " + from);
    return text.replace(at, from.size(), to);
}

std::filesystem::path source_path(const std::string& relative) {
    return std::filesystem::path(VELTRONA_SOURCE_DIR) / relative;
}

std::filesystem::path official_schema() {
    return source_path("schemas/jpk_kr_pd_1-1/local/Schemat_JPK_KR_PD(1)_v1-1.xsd");
}

std::string valid_sample() { return example_text("przyklad_poprawny.xml"); }

std::string example_text(const std::string& name) { return read_text(source_path("examples/" + name)); }

}  // namespace veltrona::testing
