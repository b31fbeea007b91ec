/*
 * Chooses a body, a heading and a monospaced family from those installed, and turns a family into
 * a Tk font description. The choice is written to a variable of the interpreter, not to C++ state,
 * so a later reader needs just the interpreter. select_typography() has to run first; before it,
 * current_typography() answers with fixed families.
 */
#include "validator/typography.h"

#include "platform/text.h"

#include <map>
#include <utility>

namespace veltrona::validator {
namespace {

// Where the choice is kept: a variable of the window's own interpreter.
const char* kRemembered = "::veltrona::typography";

// The standard named fonts and the size each gets.
const std::pair<const char*, int> kNamedFontSizes[] = {
    {"TkDefaultFont", 10}, {"TkTextFont", 10}, {"TkMenuFont", 10},    {"TkCaptionFont", 10},
    {"TkSmallCaptionFont", 9}, {"TkIconFont", 10}, {"TkHeadingFont", 10}, {"TkTooltipFont", 9},
};

}  // namespace

std::string first_available(const std::vector<std::string>& installed, std::span<const std::string_view> preferences) {
    std::map<std::string, std::string> by_folded_name;
    for (const auto& name : installed) by_folded_name[platform::case_fold(name)] = name;
    for (auto preference : preferences) {
        auto found = by_folded_name.find(platform::case_fold(preference));
        if (found != by_folded_name.end()) return found->second;
    }
    // Reached when nothing matched. back() needs an element, so the list of preferences must not
    // be empty.
    return std::string(preferences.back());
}

Typography select_typography(platform::TkInterpreter& root) {
    auto installed = platform::split_tcl_list(root.call({"font", "families", "-displayof", "."}));
    Typography chosen{
        .body = first_available(installed, kBodyFamilies),
        .heading = first_available(installed, kHeadingFamilies),
        .mono = first_available(installed, kMonoFamilies),
    };
    auto existing = platform::split_tcl_list(root.call({"font", "names"}));
    for (const auto& [name, size] : kNamedFontSizes) {
        bool exists = false;
        for (const auto& font : existing) exists = exists || font == name;
        // Configuring a named font that does not exist is a Tcl error, so names this Tk lacks are
        // passed over.
        if (!exists) continue;
        root.call({"font", "configure", name, "-family", chosen.body, "-size", std::to_string(size), "-weight", "normal"});
    }
    // Tcl refuses to set a variable in a namespace that does not exist, so the namespace is made
    // first; making it again changes nothing.
    root.call({"namespace", "eval", "::veltrona", ""});
    root.set(kRemembered, platform::make_tcl_list({chosen.body, chosen.heading, chosen.mono}));
    return chosen;
}

Typography current_typography(platform::TkInterpreter& root) {
    if (root.call({"info", "exists", kRemembered}) == "1") {
        auto words = platform::split_tcl_list(root.get(kRemembered));
        if (words.size() == 3) return {words[0], words[1], words[2]};
    }
    return {"Segoe UI", "Segoe UI", "Consolas"};
}

std::string font_spec(const std::string& family, int size, bool bold) {
    // Building a Tcl list keeps a family with spaces in one word: Segoe UI, 10 and bold become
    // {Segoe UI} 10 bold.
    platform::TclWords words = {family, std::to_string(size)};
    if (bold) words.push_back("bold");
    return platform::make_tcl_list(words);
}

}  // namespace veltrona::validator
