#pragma once
// Fixed settings of the engine.

#include <array>
#include <cstddef>
#include <string_view>

namespace veltrona::model {

inline constexpr std::string_view APP_NAME = "Veltrona";
// The version of project() in CMakeLists.txt, the one place it is kept.
inline constexpr std::string_view APP_VERSION = VELTRONA_VERSION;
inline constexpr std::string_view SCHEMA_VERSION = "JPK_KR_PD(1), XSD v1-1";

inline constexpr std::string_view OFFICIAL_PAGE = "https://www.gov.pl/web/kas/struktury-jpk-w-podatkach-dochodowych";
inline constexpr std::string_view OFFICIAL_XSD = "https://www.gov.pl/attachment/4ec8f106-032c-42f2-9fb5-15b5ec5ca670";

// Target namespace declared by the official JPK_KR_PD(1) schema, version 1-1.
inline constexpr std::string_view EXPECTED_NAMESPACE = "http://jpk.mf.gov.pl/wzor/2024/09/04/09041/";
// Namespace of the Ministry's shared types (prefix "etd" in the official files): the subject's
// identification and address fields.
inline constexpr std::string_view ETD_NAMESPACE = "http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/01/05/eD/DefinicjeTypy/";
inline constexpr std::string_view SCHEMA_NS = "http://www.w3.org/2001/XMLSchema";

inline constexpr std::array<std::string_view, 9> ALLOWED_SCHEMA_HOSTS = {
    "gov.pl",           "www.gov.pl",         "crd.gov.pl", "www.crd.gov.pl", "podatki.gov.pl",
    "www.podatki.gov.pl", "jpk.mf.gov.pl", "e-deklaracje.mf.gov.pl", "www.w3.org",
};

inline constexpr std::size_t MAX_SCHEMA_FILES = 30;
inline constexpr std::size_t MAX_XSD_BYTES = 8388608;

}  // namespace veltrona::model
