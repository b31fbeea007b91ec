#pragma once
// The window's type scale: three font families picked from those installed, and the
// toolkit's standard named fonts retuned to the body family.

#include "platform/tk_interpreter.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrona::validator {

struct Typography {
    std::string body;
    std::string heading;
    std::string mono;

    bool operator==(const Typography&) const = default;
};

inline constexpr std::string_view kBodyFamilies[] = {"Segoe UI Variable Text", "Segoe UI Variable", "Segoe UI", "Tahoma"};
inline constexpr std::string_view kHeadingFamilies[] = {"Bahnschrift", "Segoe UI Semibold", "Segoe UI", "Tahoma"};
inline constexpr std::string_view kMonoFamilies[] = {"Cascadia Mono", "Consolas", "Courier New"};

// The first preference installed, named as installed (letter case compared by Unicode
// case folding; of installed names that fold alike the later one wins), else the last
// preference as written.
std::string first_available(const std::vector<std::string>& installed, std::span<const std::string_view> preferences);

// Picks the families on the main window's display, retunes the standard named fonts,
// remembers the choice in the window's interpreter and returns it.
Typography select_typography(platform::TkInterpreter& root);

// The choice remembered for this main window, or Segoe UI / Segoe UI / Consolas.
Typography current_typography(platform::TkInterpreter& root);

// A Tk font description: family, size in points and, when `bold`, the bold weight.
std::string font_spec(const std::string& family, int size, bool bold = false);

}  // namespace veltrona::validator
