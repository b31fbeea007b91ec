/*
 * Splits addresses into scheme, authority, path, query and fragment, joins them again, and
 * resolves relative references. resolve_reference splits both texts with split_url, picks each
 * part from the reference or the base, drops the dot segments of the path and hands the result to
 * join_url. split_authority and parse_port are separate steps: the first cuts an authority into
 * pieces, the second turns port text into a number. The functions share no state, and malformed
 * authorities and ports show up as nullopt or ok = false.
 */
#include "platform/url.h"

#include <cctype>

namespace veltrona::platform {
namespace {

bool is_scheme_char(char c, bool first) {
    auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) return true;
    return !first && (std::isdigit(u) || c == '+' || c == '-' || c == '.');
}

// Length of the scheme before its ":", or 0 when the text does not start with one.
std::size_t scheme_length(std::string_view text) {
    // A character that no scheme may hold ends the search before any later colon: "a/b:c" gives 0,
    // and so does ":x", where the colon stands at index 0.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ':') return i;
        if (!is_scheme_char(text[i], i == 0)) return 0;
    }
    return 0;
}

std::string lower_ascii(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// RFC 3986, section 5.2.4.
std::string remove_dot_segments(std::string_view input) {
    std::string output;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            // The ".." goes together with the last segment written: for "/a/b/../c" the output
            // "/a/b" shrinks to "/a" and the input becomes "/c", giving "/a/c". Only a final "/.."
            // has size 3; it leaves "/", so the result ends in a slash.
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            auto last = output.rfind('/');
            output.erase(last == std::string::npos ? 0 : last);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // Moves one segment with its leading slash and stops before the next slash, so that
            // the tests above see the following segment from its start.
            auto next = input.find('/', input.front() == '/' ? 1 : 0);
            if (next == std::string_view::npos) next = input.size();
            output.append(input.substr(0, next));
            input.remove_prefix(next);
        }
    }
    return output;
}

// RFC 3986, section 5.2.3.
std::string merge_paths(const UrlParts& base, const std::string& reference_path) {
    if (base.authority && base.path.empty()) return "/" + reference_path;
    auto last = base.path.rfind('/');
    // The base loses what follows its last slash: "/a/b" with "c" gives "/a/c".
    if (last == std::string::npos) return reference_path;
    return base.path.substr(0, last + 1) + reference_path;
}

}  // namespace

UrlParts split_url(std::string_view text) {
    UrlParts parts;
    if (auto length = scheme_length(text); length > 0) {
        parts.scheme = lower_ascii(text.substr(0, length));
        text.remove_prefix(length + 1);
    }
    // The fragment is cut off first because it may itself hold "?", and the query next because it
    // may hold "/"; only then can the first slash after "//" end the authority.
    if (auto hash = text.find('#'); hash != std::string_view::npos) {
        parts.fragment = std::string(text.substr(hash + 1));
        text = text.substr(0, hash);
    }
    if (auto question = text.find('?'); question != std::string_view::npos) {
        parts.query = std::string(text.substr(question + 1));
        text = text.substr(0, question);
    }
    if (text.starts_with("//")) {
        text.remove_prefix(2);
        auto slash = text.find('/');
        if (slash == std::string_view::npos) slash = text.size();
        parts.authority = std::string(text.substr(0, slash));
        text.remove_prefix(slash);
    }
    parts.path = std::string(text);
    return parts;
}

std::string join_url(const UrlParts& parts) {
    std::string text;
    if (!parts.scheme.empty()) text += parts.scheme + ":";
    if (parts.authority) text += "//" + *parts.authority;
    text += parts.path;
    if (parts.query) text += "?" + *parts.query;
    if (parts.fragment) text += "#" + *parts.fragment;
    return text;
}

std::optional<Authority> split_authority(std::string_view authority) {
    Authority result;
    // The last "@" counts, so "a@b@host" has the userinfo "a@b".
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
        result.userinfo = std::string(authority.substr(0, at));
        authority.remove_prefix(at + 1);
    }
    bool opens = authority.find('[') != std::string_view::npos;
    bool closes = authority.find(']') != std::string_view::npos;
    if (opens != closes) return std::nullopt;
    std::string_view rest;
    if (authority.starts_with('[')) {
        auto close = authority.find(']');
        result.host = std::string(authority.substr(1, close - 1));
        rest = authority.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return std::nullopt;
    } else {
        // Here the brackets stand somewhere after the start, as in "x[1]", which is not accepted
        // as a host.
        if (opens) return std::nullopt;
        auto colon = authority.find(':');
        result.host = std::string(authority.substr(0, colon));
        // rest keeps its colon, which tells "host:" (port present but empty) from "host" (no
        // port).
        if (colon != std::string_view::npos) rest = authority.substr(colon);
    }
    if (!rest.empty()) result.port = std::string(rest.substr(1));
    return result;
}

PortNumber parse_port(const std::optional<std::string>& port) {
    PortNumber result;
    if (!port || port->empty()) return result;
    long value = 0;
    for (char c : *port) {
        if (c < '0' || c > '9') return {.ok = false};
        value = value * 10 + (c - '0');
        // Testing after each digit keeps value at 655359 or less, so no length of text can
        // overflow it.
        if (value > 65535) return {.ok = false};
    }
    result.value = static_cast<int>(value);
    return result;
}

std::string resolve_reference(std::string_view base_text, std::string_view reference_text) {
    UrlParts base = split_url(base_text);
    UrlParts reference = split_url(reference_text);
    UrlParts target;
    if (!reference.scheme.empty()) {
        target = reference;
        target.path = remove_dot_segments(reference.path);
    } else {
        target.scheme = base.scheme;
        if (reference.authority) {
            target.authority = reference.authority;
            target.path = remove_dot_segments(reference.path);
            target.query = reference.query;
        } else {
            target.authority = base.authority;
            if (reference.path.empty()) {
                target.path = base.path;
                target.query = reference.query ? reference.query : base.query;
            } else {
                target.path = reference.path.front() == '/' ? remove_dot_segments(reference.path)
                                                            : remove_dot_segments(merge_paths(base, reference.path));
                target.query = reference.query;
            }
        }
    }
    target.fragment = reference.fragment;
    return join_url(target);
}

}  // namespace veltrona::platform
