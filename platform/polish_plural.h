#pragma once
// Counted nouns in Polish: "1 plik", "2 pliki", "5 plików", "22 pliki", "12 plików".

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrona::platform {

// The three forms of a noun after a number: one ("plik"), few ("pliki": numbers ending in
// 2, 3 or 4, except 12 to 14) and many ("plików": every other number, 0 included).
struct PolishNoun {
    std::string_view one;
    std::string_view few;
    std::string_view many;
};

inline constexpr PolishNoun kFiles = {"plik", "pliki", "plików"};
inline constexpr PolishNoun kEntries = {"pozycja", "pozycje", "pozycji"};

// The form that follows `count`.
std::string_view plural_form(std::int64_t count, const PolishNoun& noun);

// "{count} {form}", e.g. "2 pozycje".
std::string counted(std::int64_t count, const PolishNoun& noun);

}  // namespace veltrona::platform
