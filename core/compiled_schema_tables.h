#pragma once
// The shape of a schema compiled by tools/generate_compiled_schema.py: plain constant tables that
// core/compiled_validator walks. Indexes are positions in the tables of one `Tables`.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace veltrona::core::compiled_schema {

// Character atoms of a pattern automaton: code points below 128 stand for themselves.
inline constexpr int kAtomUnicodeDigit = 128;  // any other Unicode decimal digit (what \d takes)
inline constexpr int kAtomOther = 129;         // any other code point
inline constexpr int kAtomCount = 130;
inline constexpr std::uint8_t kDeadState = 255;

// A whole-value pattern: next[state * kAtomCount + atom], starting in state 0.
struct PatternAutomaton {
    const std::uint8_t* next = nullptr;
    const bool* accepting = nullptr;
};

enum class Primitive : std::uint8_t { string, decimal, integer, date, date_time, union_of };
enum class Whitespace : std::uint8_t { preserve, replace, collapse };

struct SimpleType {
    Primitive primitive;
    Whitespace whitespace;
    std::optional<std::int64_t> min_length;  // in characters of the normalized value
    std::optional<std::int64_t> max_length;
    std::uint32_t first_enumeration;  // sorted bytewise; integers in canonical form
    std::uint32_t enumeration_count;
    std::uint32_t first_pattern;      // every one must match
    std::uint32_t pattern_count;
    std::optional<std::int64_t> total_digits;
    std::optional<std::int64_t> fraction_digits;
    std::optional<std::int64_t> min_value;  // integers, inclusive
    std::optional<std::int64_t> max_value;
    std::string_view min_date;  // YYYY-MM-DD, empty when unbounded
    std::string_view max_date;
    std::uint32_t first_member;  // union members
    std::uint32_t member_count;
    bool negative_allowed;
};

struct Attribute {
    std::string_view name;  // unqualified
    std::uint16_t simple_type;
    bool required;
    bool has_fixed;
    std::string_view fixed;
};

inline constexpr std::uint16_t kNoBase = 0xFFFF;

// The type of an element: text of a simple type, or element-only content run by an automaton.
struct Type {
    bool text_only;
    std::uint16_t simple_type;  // when text_only
    std::uint16_t start_state;  // when not text_only
    std::uint16_t first_attribute;
    std::uint16_t attribute_count;
    std::uint16_t base;  // the named type it derives from, kNoBase when none
};

// A content automaton's state; its transitions are sorted by symbol.
struct State {
    std::uint32_t first_transition;
    std::uint16_t transition_count;
    bool accepting;
};

struct Transition {
    std::uint16_t symbol;
    std::uint16_t next_state;
    std::uint16_t element;
};

enum class ValueConstraint : std::uint8_t { none, default_value, fixed };

struct Element {
    std::uint16_t symbol;
    std::uint16_t type;
    ValueConstraint constraint;
    std::string_view value;
};

// An element name.
struct Name {
    std::uint16_t namespace_index;
    std::string_view local;
    std::uint16_t symbol;
};

// Named types that xsi:type may name, sorted like names.
struct NamedType {
    std::uint16_t namespace_index;
    std::string_view local;
    std::uint16_t type;
};

struct Tables {
    std::span<const std::string_view> namespaces;
    std::span<const Name> symbols;  // element names by symbol
    std::span<const std::uint16_t> roots;
    std::span<const Element> elements;
    std::span<const Type> types;
    std::span<const NamedType> named_types;
    std::span<const State> states;
    std::span<const Transition> transitions;
    std::span<const Attribute> attributes;
    std::span<const SimpleType> simple_types;
    std::span<const std::string_view> enumeration_values;
    std::span<const std::uint16_t> union_members;
    std::span<const PatternAutomaton> patterns;
};

// The official JPK_KR_PD(1) schema set bundled with the program.
extern const Tables official_tables;

}  // namespace veltrona::core::compiled_schema
