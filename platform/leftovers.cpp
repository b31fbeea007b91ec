/*
 * Walks the entries directly inside one folder, not its subfolders, picks those whose names fit
 * the prefix, random part and suffix, and leaves the decision to remove each to
 * remove_if_abandoned().
 */
#include "platform/leftovers.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace veltrona::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t RANDOM_PART = 6;

bool is_leftover_name(std::string_view name, std::string_view prefix, std::string_view suffix) {
    // The exact length keeps prefix and suffix from overlapping: "a-" and ".tmp" need 12
    // characters, so "a-.tmp" fails here.
    if (name.size() != prefix.size() + RANDOM_PART + suffix.size()) return false;
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
    std::string_view random = name.substr(prefix.size(), RANDOM_PART);
    return std::all_of(random.begin(), random.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

}  // namespace

void remove_leftovers(const fs::path& folder, std::string_view prefix, std::string_view suffix) noexcept {
    remove_listed_leftovers_once();
    std::error_code error;
    // A folder that cannot be opened or read further ends the loop quietly.
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end; !error && it != end;
         it.increment(error)) {
        if (is_leftover_name(utf8_of(it->path().filename()), prefix, suffix)) remove_if_abandoned(it->path());
    }
}

}  // namespace veltrona::platform
