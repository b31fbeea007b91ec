#pragma once
// How the report writes values: map and row values, sizes, status pills, XSD words.
// The texts returned here are not yet HTML-escaped.

#include "model/result.h"
#include "platform/polish_plural.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrona::outputs {

// A value of a result map or row as the report shows it: texts unchanged, whole numbers
// in decimal, truth values "True"/"False", no value as nothing, a nested map as
// {'key': value, ...} with texts in quoted form.
std::string display_value(const model::Json& value);

// 1234567 -> "1,234,567".
std::string group_thousands(std::uint64_t number);

// "bad", "warn" or "ok" for a status word.
std::string_view pill_class(std::string_view status);

// The XSD column of the overview ("TAK"/"NIE") and the words of a file's section
// ("ZGODNY"/"NIEZGODNY"); "NIE SPRAWDZANO" in both when no XSD check was made.
std::string_view overview_xsd_word(std::optional<bool> xsd_valid);
std::string_view section_xsd_word(std::optional<bool> xsd_valid);

// The file's name without its folders.
std::string base_name(std::string_view path);

inline constexpr platform::PolishNoun ERROR_NOUN = {"błąd", "błędy", "błędów"};
inline constexpr platform::PolishNoun WARNING_NOUN = {"ostrzeżenie", "ostrzeżenia", "ostrzeżeń"};
inline constexpr platform::PolishNoun FINDING_NOUN = {"ustalenie", "ustalenia", "ustaleń"};

// "21 000 błędów": the number grouped, the noun in the form that follows it.
std::string grouped_count(std::int64_t count, const platform::PolishNoun& noun);

// Where a finding is: its field path, else its path, else "-".
std::string_view finding_place(const model::Issue& issue);

// "31.12.2024": a day as Polish texts write it.
std::string polish_day(int day, int month, int year);
// "31.12.2024" from "2024-12-31"; any other text as it stands.
std::string polish_date(std::string_view iso);

}  // namespace veltrona::outputs
