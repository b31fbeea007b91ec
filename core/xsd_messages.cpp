/*
 * Turns the schema validator's English log entries into Polish messages that name the field, its
 * place, the account and the offending value. friendly_xsd_error builds a descriptor from the
 * located element, or from the message text when there is none, and then picks the first matching
 * kind of error. The helpers scan the validator's fixed phrases, so a change in that wording ends
 * in a more general text, not in a failure. Nothing is kept between calls.
 */
#include "core/xsd_messages.h"

#include "model/constants.h"
#include "model/element.h"
#include "platform/text.h"

#include <algorithm>
#include <array>

namespace veltrona::core {
namespace {

// Stands between the names of a readable path, as in "Naglowek → DataOd".
constexpr std::string_view ARROW = " \u2192 ";
constexpr std::string_view ELLIPSIS = "\u2026";
// Counted in code points, not bytes, so a Polish letter is not cut in half.
constexpr std::size_t ENUMERATION_DISPLAY_MAXIMUM = 75;
constexpr std::size_t MAX_EXPECTED_FIELDS = 5;
// Longer paths lose their outer names, because the innermost ones locate the field.
constexpr std::size_t MAX_PATH_NAMES = 4;

// Compared for equality in _field_label, so "S_1" does not match "S_12_1" and the order of the
// rows does not matter.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> FIELD_LABELS{{
    {"S_12_1", "podstawowy znacznik konta"},
    {"S_12_2", "dodatkowy znacznik konta"},
    {"S_12_3", "podatkowy znacznik konta"},
    {"S_1", "identyfikator konta księgowego"},
    {"S_2", "nazwa konta księgowego"},
}};

bool _is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool _is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Narrower than _is_name_char: a digit, point, hyphen or non-ASCII byte may continue a name but
// not begin one.
bool _is_name_start(char c) { return _is_ascii_letter(c) || c == '_'; }

// Bytes of non-ASCII characters count as letters: element names may hold them.
bool _is_name_char(char c) {
    return _is_ascii_letter(c) || _is_ascii_digit(c) || c == '_' || c == '.' || c == '-' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Letters, digits and "_" (non-ASCII bytes taken as letters) for word boundaries.
bool _is_word_char(char c) { return _is_name_char(c) && c != '.' && c != '-'; }

bool _contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Length of the name that begins at `pos`; 0 when none begins there.
std::size_t _name_length_at(std::string_view text, std::size_t pos) {
    // The bounds test lets callers pass a position just past a colon or brace without checking it
    // themselves.
    if (pos >= text.size() || !_is_name_start(text[pos])) return 0;
    std::size_t end = pos + 1;
    while (end < text.size() && _is_name_char(text[end])) ++end;
    return end - pos;
}

// The longest tail of `text` that is a name; empty when the text does not end in one.
std::string_view _name_tail(std::string_view text) {
    // First steps back over all name characters, then forward to one that may begin a name.
    // "{urn:x}S_1" gives "S_1", since the brace stops the way back, and "12-Kwota" gives "Kwota".
    std::size_t run = text.size();
    while (run > 0 && _is_name_char(text[run - 1])) --run;
    while (run < text.size() && !_is_name_start(text[run])) ++run;
    return text.substr(run);
}


// The separator depends on the text so far, so an empty part at the front brings none with it.
std::string _join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty()) text += separator;
        text += part;
    }
    return text;
}

// "name", "prefix:name", "name[3]" or "prefix:name[3]" gives "name" or "name[3]"; anything else nothing.
std::optional<std::pair<std::string_view, std::string_view>> _path_step(std::string_view step) {
    // For "tns:Konto[3]" the first name is "tns"; the colon shows that it is a prefix, so the name
    // becomes "Konto" and the rest "[3]". A step such as "*[2]" or "text()" gives nothing.
    std::size_t length = _name_length_at(step, 0);
    if (length == 0) return std::nullopt;
    std::string_view rest = step.substr(length);
    std::string_view name = step.substr(0, length);
    if (!rest.empty() && rest.front() == ':') {
        length = _name_length_at(rest, 1);
        // A colon has to be followed by a name, otherwise the whole step is refused.
        if (length == 0) return std::nullopt;
        name = rest.substr(1, length);
        rest = rest.substr(1 + length);
    }
    if (!rest.empty()) {
        // The size of at least 3 ensures that there is something between the brackets before the
        // digits are tested.
        const bool position = rest.size() >= 3 && rest.front() == '[' && rest.back() == ']' &&
                              platform::is_ascii_digits(rest.substr(1, rest.size() - 2));
        if (!position) return std::nullopt;
    }
    return std::make_pair(name, rest);
}

// Builds the readable path from the validator's own path when no element was located.
// "/tns:JPK/tns:Naglowek/tns:DataOd" becomes "Naglowek → DataOd": the empty part before the first
// slash and the root are dropped.
std::string _path_location(std::string_view path) {
    std::vector<std::string> kept;
    std::size_t start = 0;
    // "<=" lets the part after the last slash be handled too. With no slash left, end is the size,
    // so start moves past it and the loop ends.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (auto step = _path_step(path.substr(start, end - start)); step && step->first != "JPK") {
            kept.push_back(std::string(step->first) + std::string(step->second));
        }
        start = end + 1;
    }
    // Of six names the first two are erased and the last four stay.
    if (kept.size() > MAX_PATH_NAMES) kept.erase(kept.begin(), kept.end() - MAX_PATH_NAMES);
    return _join(kept, ARROW);
}

// Child elements, comments, processing instructions and entity references make content "structured".
bool _has_child_nodes(const xmlNode* element) {
    // Text and CDATA nodes do not count, so a plain field that holds only characters returns
    // false.
    for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
        switch (child->type) {
        case XML_ELEMENT_NODE: case XML_COMMENT_NODE: case XML_PI_NODE: case XML_ENTITY_REF_NODE:
            return true;
        default:
            break;
        }
    }
    return false;
}

// Cuts the value out of a message such as "[facet 'pattern'] The value 'abc' is not accepted",
// which gives "abc". An empty pair of quotes gives an empty string, which differs from finding no
// value.
std::optional<std::string> _quoted_value_in(std::string_view message) {
    constexpr std::string_view OPENING = "The value '";
    for (std::size_t at = message.find(OPENING); at != std::string_view::npos;
         at = message.find(OPENING, at + 1)) {
        // Skips a match that is only the end of a longer word; the search then goes on one
        // character further.
        if (at > 0 && _is_word_char(message[at - 1])) continue;
        const std::size_t start = at + OPENING.size();
        const std::size_t close = message.find('\'', start);
        if (close == std::string_view::npos) return std::nullopt;
        return std::string(message.substr(start, close - start));
    }
    return std::nullopt;
}

std::string_view _field_label(std::string_view field) {
    for (const auto& [name, label] : FIELD_LABELS) {
        if (name == field) return label;
    }
    return {};
}

// Changes only A to Z, byte by byte, so UTF-8 sequences pass through intact and the locale has no
// influence.
std::string _to_ascii_lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// The official schema names its own types (TData, TDataCzas, TKwotowy, TNaturalnyJPK) in
// place of the built-in ones.
std::string _data_type_word(std::string_view message) {
    // The type names are compared in lower case, which is why the patterns are too. "}tdata" is
    // the start of both TData and TDataCzas, and the brace ties it to the end of a namespace.
    const std::string lower = _to_ascii_lower(message);
    if (_contains(lower, "date") || _contains(lower, "}tdata")) return "datę";
    if (_contains(lower, "decimal") || _contains(lower, "integer") || _contains(lower, "double") ||
        _contains(lower, "}tkwotowy") || _contains(lower, "}tnaturalny")) {
        return "liczbę";
    }
    if (_contains(lower, "boolean")) return "wartość logiczną";
    return "wartość w wymaganym typie danych";
}

// Number of values in the validator's "not an element of the set {'A', 'B', ...}"; 0 without one.
std::size_t _enumeration_size(std::string_view message) {
    constexpr std::string_view SET = "not an element of the set {";
    const std::size_t at = message.find(SET);
    if (at == std::string_view::npos) return 0;
    // Takes the last brace, so one inside a code does not end the set early. When the set is not
    // closed, this may find the brace of a namespace further left; the comparison below catches
    // that before the subtraction could wrap around.
    const std::size_t close = message.rfind('}');
    if (close == std::string_view::npos || close < at + SET.size()) return 0;
    const std::string_view set = message.substr(at + SET.size(), close - at - SET.size());
    if (set.empty()) return 0;
    // Counts the separators between quoted values and adds one: "'A', 'B', 'C'" has two separators
    // and gives 3.
    std::size_t count = 1;
    for (std::size_t pos = set.find("', '"); pos != std::string_view::npos; pos = set.find("', '", pos + 1)) ++count;
    return count;
}

// The allowed values of large code lists are left to the technical details; the message
// gives their number.
std::string _enumeration_message(const std::string& descriptor, const xmlNode* element, std::string_view message) {
    const std::size_t allowed = _enumeration_size(message);
    const std::string count = allowed > 0 ? " Liczba dozwolonych kodów: " + std::to_string(allowed) + "." : "";
    // Trimmed, so a field that holds only blanks is described as empty and not as a wrong code.
    const std::string value = element != nullptr ? std::string(platform::trim(model::own_text(element))) : std::string();
    if (value.empty()) {
        return descriptor +
               " jest puste. Wpisz prawidłowy kod ze słownika znaczników wskazanego w schemacie JPK_KR_PD. "
               "Pełna lista dozwolonych wartości jest w szczegółach technicznych." + count;
    }
    std::string display(platform::first_code_points(value, ENUMERATION_DISPLAY_MAXIMUM));
    // Byte sizes are compared, which is enough to tell whether anything was cut off.
    if (display.size() < value.size()) display += ELLIPSIS;
    return descriptor + " zawiera niedozwolony kod „" + display +
           "”. Wybierz kod dopuszczony przez schemat JPK_KR_PD; pełną listę znajdziesz w szczegółach technicznych." +
           count;
}

// A NIP gets its own wording, with the length named when the value has digits only. "123456789" is
// reported as having 9 digits instead of 10, while ten digits or other characters lead to the
// general NIP text.
std::string _pattern_message(const std::string& descriptor, const std::string& field,
                             const std::optional<std::string>& value, const std::string& caption) {
    if (field == "NIP" && value) {
        if (platform::is_ascii_digits(*value) && value->size() != 10) {
            return descriptor + ": nieprawidłowa wartość " + caption + ". NIP ma " + std::to_string(value->size()) +
                   " cyfr zamiast wymaganych 10.";
        }
        return descriptor + ": nieprawidłowa wartość " + caption + ". Wartość nie spełnia formatu NIP wymaganego przez XSD.";
    }
    if (field == "NIP") return descriptor + " ma nieprawidłowy format NIP (szczegóły techniczne).";
    if (value) return descriptor + " zawiera wartość " + caption + " niezgodną z wymaganym formatem XSD.";
    return descriptor + " ma nieprawidłowy format. Sprawdź wymagany zapis wartości (szczegóły techniczne).";
}

}  // namespace

// Finds the name in "Element '{ns}S_1': ..." and returns "S_1" without the namespace. The result
// is empty when no quoted element fits.
std::string field_from_message(std::string_view message) {
    constexpr std::string_view OPENING = "Element '";
    for (std::size_t at = message.find(OPENING); at != std::string_view::npos;
         at = message.find(OPENING, at + 1)) {
        const std::size_t start = at + OPENING.size();
        const std::size_t close = message.find('\'', start);
        if (close == std::string_view::npos) break;
        // The closing quote must be followed by a colon. In "Element 'a', attribute 'b': ..." a
        // comma follows, so that match is passed over and the search goes on.
        if (close + 1 >= message.size() || message[close + 1] != ':') continue;
        std::string_view name = _name_tail(message.substr(start, close - start));
        if (!name.empty()) return std::string(name);
    }
    return {};
}

std::string xsd_field(const platform::XmlError& entry, const xmlNode* element) {
    // The located element wins, because its name comes from the document and not from the wording
    // of a message.
    if (element != nullptr) return std::string(model::localname(element));
    std::string field = field_from_message(entry.message);
    return field.empty() ? "wskazane pole" : field;
}

// Collects names from the element upwards and falls back to the path in the entry when that yields
// none.
std::string xsd_readable_path(const platform::XmlError& entry, const xmlNode* element) {
    std::vector<std::string> names;
    // The limit counts collected names, not steps, so the root "JPK" and nodes without a name do
    // not use it up.
    for (const xmlNode* node = element; node != nullptr && names.size() < MAX_PATH_NAMES; node = node->parent) {
        const std::string_view name = model::localname(node);
        if (!name.empty() && name != "JPK") names.emplace_back(name);
    }
    if (!names.empty()) {
        // The walk went from the inside out, while the reader expects the outer section first.
        std::reverse(names.begin(), names.end());
        return _join(names, ARROW);
    }
    return _path_location(entry.path);
}

std::optional<std::string> xsd_invalid_value(const platform::XmlError& entry, const xmlNode* element) {
    const std::string_view message = entry.message;
    // The quoted value is preferred, since it is the text the validator judged.
    if (auto quoted = _quoted_value_in(message)) return quoted;
    const bool about_value = _contains(message, "[facet '") || _contains(message, "not a valid value") ||
                             _contains(message, "not accepted by the pattern");
    // Used when the message speaks about a value without quoting it. An element with child nodes
    // has no single value, so it gives nothing.
    if (about_value && element != nullptr && !_has_child_nodes(element)) return model::own_text(element);
    return std::nullopt;
}

// Makes line breaks and tabs visible and limits the length.
std::string xsd_display_value(std::string_view value, std::size_t maximum) {
    std::string escaped;
    escaped.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '\r': escaped += "\\r"; break;
        case '\n': escaped += "\\n"; break;
        case '\t': escaped += "\\t"; break;
        default: escaped += c; break;
        }
    }
    // The limit applies after escaping, so a line feed counts as two characters. With a maximum of
    // 3, "a", a line feed and "b" become "a", a backslash, "n" and the ellipsis.
    std::string_view head = platform::first_code_points(escaped, maximum);
    if (head.size() == escaped.size()) return escaped;
    return std::string(head) + std::string(ELLIPSIS);
}

// Reads the names after "Expected is", both as "{ns}name" and as "prefix:name". "Expected is one
// of ( {ns}S_1, {ns}S_2 )" gives S_1 and S_2; "one" and "of" have no colon after them and are
// passed over.
std::vector<std::string> expected_fields(std::string_view message) {
    std::vector<std::string> fields;
    const std::size_t at = message.find("Expected is");
    if (at == std::string_view::npos) return fields;
    const std::string_view part = message.substr(at + std::string_view("Expected is").size());

    // Keeps the first occurrence and the validator's order; a repeated name does not count towards
    // the limit.
    auto remember = [&](std::string_view name) {
        if (std::find(fields.begin(), fields.end(), name) == fields.end()) fields.emplace_back(name);
    };
    std::size_t pos = 0;
    while (pos < part.size() && fields.size() < MAX_EXPECTED_FIELDS) {
        // A namespace in braces followed by a name.
        if (part[pos] == '{') {
            const std::size_t close = part.find('}', pos + 1);
            if (close != std::string_view::npos) {
                if (std::size_t length = _name_length_at(part, close + 1); length > 0) {
                    remember(part.substr(close + 1, length));
                    // Jumps behind the whole item. Scanning on inside the braces could take a
                    // namespace such as "urn:x" for a prefix and a name.
                    pos = close + 1 + length;
                    continue;
                }
            }
        }
        // A prefix, its colon and a name.
        if (std::size_t prefix = _name_length_at(part, pos); prefix > 0 && pos + prefix < part.size() &&
                                                             part[pos + prefix] == ':') {
            if (std::size_t length = _name_length_at(part, pos + prefix + 1); length > 0) {
                remember(part.substr(pos + prefix + 1, length));
                pos += prefix + 1 + length;
                continue;
            }
        }
        // Nothing usable begins here, for example at a wildcard like "{##other}*", so the scan
        // moves on by one character.
        ++pos;
    }
    return fields;
}

// The namespace in braces right after the first "Element '" of the message; empty without one.
std::string_view _element_namespace(std::string_view message) {
    constexpr std::string_view START = "Element '{";
    const std::size_t at = message.find(START);
    // An element without a namespace is written "Element 'S_1'" and gives an empty result, which
    // the caller treats as different from the expected namespace.
    if (at == std::string_view::npos) return {};
    const std::size_t open = at + START.size();
    const std::size_t close = message.find('}', open);
    return close == std::string_view::npos ? std::string_view() : message.substr(open, close - open);
}

// The namespace of `name` among the expected elements ("Expected is ( {ns}name, ... )");
// empty when the list does not name it with a namespace in braces.
std::string_view _expected_namespace_of(std::string_view message, std::string_view name) {
    const std::size_t at = message.find("Expected is");
    if (at == std::string_view::npos || name.empty()) return {};
    const std::string_view part = message.substr(at);
    for (std::size_t open = part.find('{'); open != std::string_view::npos; open = part.find('{', open + 1)) {
        const std::size_t close = part.find('}', open + 1);
        if (close == std::string_view::npos) break;
        // The length is compared as well as the text, because "S_12_1" also begins with "S_1".
        if (_name_length_at(part, close + 1) == name.size() && part.substr(close + 1, name.size()) == name) {
            return part.substr(open + 1, close - open - 1);
        }
    }
    return {};
}

// How a namespace is named to the user: the usual prefix of the Ministry's namespaces first.
std::string _namespace_caption(std::string_view uri) {
    if (uri == model::ETD_NAMESPACE) return "etd (" + std::string(uri) + ")";
    if (uri == model::EXPECTED_NAMESPACE) return "JPK (" + std::string(uri) + ")";
    return std::string(uri);
}

// Walks up from the element itself to the nearest chart account, so a fault in the account or in a
// field below it names the same account. Outside the chart of accounts both strings are empty.
std::pair<std::string, std::string> xsd_account_identity(const xmlNode* element) {
    for (const xmlNode* node = element; node != nullptr; node = node->parent) {
        const std::string_view name = model::localname(node);
        if (model::is_chart_account_name(name)) {
            return {model::child_text(node, "S_1"), model::child_text(node, "S_2")};
        }
    }
    return {};
}

std::string xsd_account_context(const xmlNode* element) {
    const std::string number = xsd_account_identity(element).first;
    // Begins with a space so that it can be appended directly; without a number nothing is added.
    return number.empty() ? std::string() : " (konto " + number + ")";
}

// The tests run from specific to general and the first match decides, so their order is part of
// the result. Most kinds are recognised by the entry's type name or by the message text, whichever
// fits.
std::string friendly_xsd_error(const platform::XmlError& entry, const xmlNode* located) {
    const std::string field = xsd_field(entry, located);
    const std::string location = xsd_readable_path(entry, located);
    const std::string context = xsd_account_context(located);

    // The path is shown for the NIP of the reporting entity to tell it apart from other NIP
    // fields. Otherwise a descriptor looks like "Pole S_12_1 (podstawowy znacznik konta) (konto
    // 201)".
    std::string descriptor = field == "NIP" && _contains(location, "IdentyfikatorPodmiotu")
                                 ? "Pole " + location + " (NIP podmiotu)"
                                 : "Pole " + field;
    if (std::string_view label = _field_label(field); !label.empty()) {
        descriptor += " (" + std::string(label) + ")";
    }
    descriptor += context;

    // Quoted once here for the branches below. The caption is empty without a value, which is why
    // each of them tests `value` before adding its own punctuation.
    const std::optional<std::string> value = xsd_invalid_value(entry, located);
    const std::string caption = value ? "„" + xsd_display_value(*value) + "”" : std::string();
    const std::string_view type = entry.type_name;
    const std::string_view message = entry.message;

    if (_contains(type, "ENUMERATION") || _contains(message, "[facet 'enumeration']")) {
        return _enumeration_message(descriptor, located, message);
    }
    if (_contains(message, "Missing child element")) {
        // The entry concerns the enclosing section, not the absent field, so this text is built
        // from field and context instead of the descriptor.
        std::string text = "Brakuje wymaganego pola w sekcji " + field + context + ".";
        if (auto expected = expected_fields(message); !expected.empty()) {
            text += " Oczekiwano pola: " + _join(expected, ", ") + ".";
        }
        return text;
    }
    if (_contains(message, "This element is not expected")) {
        // The expected element has the found one's own name: only its namespace (prefix) is wrong.
        const std::string_view expected_namespace = _expected_namespace_of(message, field_from_message(message));
        // Example: "{a}NIP" was found where "{b}NIP" is expected. Advice about the order of fields
        // would mislead here, so the namespace is named instead. When the names differ, the lookup
        // gives nothing and the text below is used.
        if (!expected_namespace.empty() && expected_namespace != _element_namespace(message)) {
            return descriptor + " ma niewłaściwą przestrzeń nazw (prefiks): oczekiwano elementu z przestrzeni " +
                   _namespace_caption(expected_namespace) + ".";
        }
        std::string text = descriptor + " występuje w niewłaściwym miejscu lub nie jest dozwolone w tej sekcji.";
        if (auto expected = expected_fields(message); !expected.empty()) {
            text += " W tym miejscu powinno wystąpić: " + _join(expected, ", ") + ".";
        }
        return text + " Sprawdź kolejność pól w XML.";
    }
    // Has to stand before the test for "not a valid value", so that a broken pattern is not
    // described as a wrong data type.
    if (_contains(type, "PATTERN") || _contains(message, "[facet 'pattern']") ||
        _contains(message, "not accepted by the pattern")) {
        return _pattern_message(descriptor, field, value, caption);
    }
    if (_contains(type, "MINLENGTH") || _contains(message, "[facet 'minLength']")) {
        return descriptor + " ma za mało znaków" + (value ? " (wartość: " + caption + ")" : "") +
               ". Sprawdź wymaganą długość.";
    }
    if (_contains(type, "MAXLENGTH") || _contains(message, "[facet 'maxLength']")) {
        return descriptor + " ma za dużo znaków" + (value ? " (wartość: " + caption + ")" : "") +
               ". Sprawdź dopuszczalną długość.";
    }
    // Recognised by the type name alone, unlike the length limits above.
    if (_contains(type, "MININCLUSIVE") || _contains(type, "MAXINCLUSIVE") || _contains(type, "MINEXCLUSIVE") ||
        _contains(type, "MAXEXCLUSIVE")) {
        return descriptor + " ma wartość poza dozwolonym zakresem" + (value ? ": " + caption : "") + ".";
    }
    // The general wording for a value that does not fit its type; _data_type_word chooses what the
    // user is asked to enter.
    if (_contains(type, "DATATYPE") || _contains(message, "not a valid value")) {
        return descriptor + " zawiera nieprawidłową wartość" + (value ? " " + caption : "") + ". Wpisz poprawną " +
               _data_type_word(message) + ".";
    }
    // Must precede the next test, which accepts any "not allowed" and would blame the element
    // instead of its attribute.
    if (_contains(message, "not allowed") && _contains(_to_ascii_lower(message), "attribute")) {
        return descriptor + " zawiera niedozwolony atrybut XML. Sprawdź jego nazwę.";
    }
    if (_contains(message, "not allowed")) {
        return descriptor + " nie jest dozwolone w tym miejscu struktury XML.";
    }
    // Reached by entries that match no phrase above; the original message remains available
    // through the finding's technical details.
    return descriptor + " jest niezgodne ze schematem XSD. Pełna przyczyna znajduje się w szczegółach technicznych.";
}

}  // namespace veltrona::core
