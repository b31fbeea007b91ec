#pragma once
// The canonical form of a record compared between two files: its own fields (name and
// trimmed text, in file order) and, for a journal entry, its postings' fields. Kept in a
// spill as bytes, so encoded and decoded here.

#include "model/element.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrona::compare {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct RecordFields {
    Fields fields;
    std::vector<Fields> postings;

    bool operator==(const RecordFields&) const = default;
};

// The child elements of `record`: each element named `posting_name` becomes a posting of
// its own children, every other one a field.
RecordFields record_fields(model::Element record, std::string_view posting_name = {});

std::string encode(const RecordFields& record);
// Throws std::runtime_error for bytes encode did not make.
RecordFields decode(std::string_view bytes);

}  // namespace veltrona::compare
