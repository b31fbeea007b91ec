#pragma once
// Field access for the supplementary checks: elements are matched by local name and
// a field's text is the trimmed own text of the element.

#include "model/element.h"
#include "model/result.h"

#include <libxml/tree.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace veltrona::extra_checks::detail {

// The element's text, trimmed; empty for a missing element.
std::string text_of(model::Element element);

// The first direct child element of each of `names`, found in one pass over the children;
// null where there is none.
template <std::size_t N>
std::array<model::Element, N> first_children(model::Element parent, const std::array<std::string_view, N>& names) {
    std::array<model::Element, N> found{};
    for (model::Element child = parent.first_child(); child; child = child.next_sibling()) {
        for (std::size_t i = 0; i < N; ++i) {
            if (found[i] == nullptr && child.has_name(names[i])) found[i] = child;
        }
    }
    return found;
}

// Details of a finding placed at the element's line; without a line when the parser gave none.
model::IssueDetails at_element(model::Element element);

// The same for a line already read (0: unknown).
model::IssueDetails at_line(long line);

}  // namespace veltrona::extra_checks::detail
