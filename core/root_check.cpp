#include "core/root_check.h"

#include "model/constants.h"
#include "model/element.h"
#include "platform/text.h"
#include "platform/xml.h"

#include <string>

namespace veltrona::core {

void check_root(const xmlNode* root, FileResult& result) {
    long line = platform::node_line(root);
    if (localname(root) != "JPK") {
        result.add(finding::NIE_JPK_KR_PD,
                   "Oczekiwano elementu glownego JPK, znaleziono: " + std::string(localname(root)) + ".",
                   {.line = line});
    }
    if (namespace_uri(root) != EXPECTED_NAMESPACE) {
        result.add(finding::NIEZGODNY_NAMESPACE,
                   "Niewlasciwa przestrzen nazw. Odczytano: " + platform::quoted(namespace_uri(root)) +
                       "; oczekiwano: " + platform::quoted(EXPECTED_NAMESPACE) + ".",
                   {.line = line});
    }
}

}  // namespace veltrona::core
