// Addresses split and resolved by RFC 3986, the base of every schema and update address rule.
#include "platform/url.h"

#include <gtest/gtest.h>

namespace veltrona::platform {
namespace {

TEST(HttpsAddress, ResolvesTheExamplesOfRfc3986) {
    const std::string base = "http://a/b/c/d;p?q";
    // A relative path replaces what follows the last slash of the base path /b/c/d;p, so g gives
    // /b/c/g, and dot segments are resolved after that. Climbing above the root stops there:
    // ../../../g gives /g. An empty reference or a bare fragment keeps the base's query, while ?y
    // replaces it. Dots after ? or # are no path segments and stay as written.
    const std::pair<const char*, const char*> examples[] = {
        {"g:h", "g:h"},           {"g", "http://a/b/c/g"},          {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"}, {"/g", "http://a/g"},             {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"}, {"g?y", "http://a/b/c/g?y"},   {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"}, {";x", "http://a/b/c/;x"},      {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},    {"./", "http://a/b/c/"},          {"..", "http://a/b/"},
        {"../g", "http://a/b/g"},  {"../..", "http://a/"},           {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"}, {"/./g", "http://a/g"},        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."}, {"..g", "http://a/b/c/..g"},      {"./../g", "http://a/b/g"},
        {"g/./h", "http://a/b/c/g/h"}, {"g/../h", "http://a/b/c/h"}, {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"}, {"g#s/../x", "http://a/b/c/g#s/../x"},
    };
    for (const auto& [reference, expected] : examples) {
        EXPECT_EQ(resolve_reference(base, reference), expected) << reference;
    }
}

TEST(HttpsAddress, SplitsAuthoritiesAndPorts) {
    // The scheme comes out in lower case, so join_url gives the address back with https instead of
    // HTTPS.
    auto parts = split_url("HTTPS://jan:haslo@[::1]:8443/a/b.xsd?x=1#frag");
    EXPECT_EQ(parts.scheme, "https");
    EXPECT_EQ(parts.authority, "jan:haslo@[::1]:8443");
    EXPECT_EQ(parts.path, "/a/b.xsd");
    EXPECT_EQ(parts.query, "x=1");
    EXPECT_EQ(parts.fragment, "frag");
    EXPECT_EQ(join_url(parts), "https://jan:haslo@[::1]:8443/a/b.xsd?x=1#frag");

    auto authority = split_authority(*parts.authority);
    ASSERT_TRUE(authority.has_value());
    EXPECT_EQ(authority->userinfo, "jan:haslo");
    EXPECT_EQ(authority->host, "::1");
    EXPECT_EQ(authority->port, "8443");
    // With an @ and nothing before it the user part is present but empty; without an @ there is
    // none.
    EXPECT_EQ(split_authority("@host")->userinfo, "");
    EXPECT_FALSE(split_authority("host:1")->userinfo.has_value());
    // A bracket without its partner fails the whole authority, not just the host.
    EXPECT_FALSE(split_authority("[::1").has_value());
    EXPECT_FALSE(split_authority("::1]").has_value());

    struct Case {
        std::optional<std::string> text;
        bool ok;
        std::optional<int> value;
    };
    // No port and an empty one both pass without a value, so a missing value alone does not mean a
    // bad port: ok tells them apart. Leading zeros are accepted, 00443 gives 443; 65535 is the
    // highest port, and a sign or a letter is refused.
    for (const auto& [text, ok, value] : {Case{std::nullopt, true, std::nullopt}, Case{"", true, std::nullopt},
                                          Case{"0", true, 0}, Case{"00443", true, 443}, Case{"65535", true, 65535},
                                          Case{"65536", false, std::nullopt}, Case{"+80", false, std::nullopt},
                                          Case{"8o", false, std::nullopt}}) {
        auto port = parse_port(text);
        EXPECT_EQ(port.ok, ok) << text.value_or("(none)");
        EXPECT_EQ(port.value, value) << text.value_or("(none)");
    }
}

}  // namespace
}  // namespace veltrona::platform
