#include "extra_checks/account_names.h"

#include "extra_checks/fields.h"
#include "platform/text.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>

namespace veltrona::extra_checks::detail {

namespace {

// U+0000 to U+001F but tab, line feed and carriage return, and U+007F to U+009F.
// The text is well-formed UTF-8 (libxml2 guarantees it), where U+0080 to U+009F are
// exactly the pairs C2 80 to C2 9F.
bool _has_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return true;
        if (byte == 0x7F) return true;
        if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

}  // namespace

void check_account_name(model::Element account, model::FileResult& result) {
    const auto [code_element, name_element] = first_children<2>(account, {"S_1", "S_2"});
    const std::string code = text_of(code_element);
    const std::string name = text_of(name_element);
    model::IssueDetails details = at_element(account);
    details.account_number = code;
    if (name.empty()) {
        details.field_path = "ZOiS → S_2";
        result.add(model::finding::PUSTA_NAZWA_KONTA,
                   "Konto S_1=" + platform::quoted(code) +
                       ": pole S_2 (nazwa konta) jest puste lub zawiera tylko biale znaki.",
                   std::move(details));
    } else if (_has_control_character(name)) {
        result.add(model::finding::NIETYPOWY_ZNAK_W_NAZWIE_KONTA,
                   "Konto S_1=" + platform::quoted(code) + ": S_2 zawiera znak sterujacy. Sprawdz nazwe konta.",
                   std::move(details));
    }
}

}  // namespace veltrona::extra_checks::detail
