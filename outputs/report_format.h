#pragma once
// How the report writes values: map and row values, sizes, status pills, XSD words.
// The texts returned here are not yet HTML-escaped.

#include "model/result.h"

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

}  // namespace veltrona::outputs
