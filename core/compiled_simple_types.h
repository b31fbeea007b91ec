#pragma once
// Checks of text values against the simple types of a compiled schema, with libxml2's lexical
// rules (white space, leading zeros, dates, \d taking every Unicode decimal digit).

#include "core/compiled_schema_tables.h"

#include <string>
#include <string_view>

namespace veltrona::core::compiled_schema {

// True when `value` (the element's or attribute's text as read) is valid for simple type `index`.
// `scratch` is working memory kept between calls so that checks do not allocate.
bool value_valid(const Tables& tables, std::uint16_t index, std::string_view value, std::string& scratch);

// Whether `text` is white space only (or empty).
bool blank(std::string_view text);

// `value` after the white-space rule (scratch holds the result when it differs from `value`).
std::string_view normalized(Whitespace rule, std::string_view value, std::string& scratch);

}  // namespace veltrona::core::compiled_schema
