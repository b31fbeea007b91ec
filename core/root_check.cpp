/*
 * Tests the root element's name and its namespace against the expected ones and adds a finding,
 * with the element's line, for each mismatch.
 */
#include "core/root_check.h"

#include "model/constants.h"
#include "model/element.h"
#include "platform/text.h"
#include "platform/xml.h"

#include <string>

namespace veltrona::core {

void check_root(model::Element root, model::FileResult& result) {
    long line = root.line();
    if (model::localname(root) != "JPK") {
        result.add(model::finding::NIE_JPK_KR_PD,
                   "Oczekiwano elementu glownego JPK, znaleziono: " + std::string(model::localname(root)) + ".",
                   {.line = line});
    }
    // Tested whatever the outcome for the name, so a root that is wrong in both respects gets two
    // findings.
    if (model::namespace_uri(root) != model::EXPECTED_NAMESPACE) {
        result.add(model::finding::NIEZGODNY_NAMESPACE,
                   "Niewlasciwa przestrzen nazw. Odczytano: " + platform::quoted(model::namespace_uri(root)) +
                       "; oczekiwano: " + platform::quoted(model::EXPECTED_NAMESPACE) + ".",
                   {.line = line});
    }
}

}  // namespace veltrona::core
