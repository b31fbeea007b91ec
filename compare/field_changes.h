#pragma once
// Field by field: which fields of one record differ between the two files, and by how much
// where the field is an amount or a count.

#include "compare/record_fields.h"
#include "model/comparison.h"

#include <optional>
#include <string_view>
#include <vector>

namespace veltrona::compare {

// Whether the field holds an amount or a count, whose change is given as a difference.
bool is_numeric_field(std::string_view name);

// The fields of `old_fields` and `new_fields` paired by name (the n-th field of a name with
// the n-th of the same name), in the order of the old record, then the fields only the new
// one has. `all`: every pair, otherwise only those that differ. `posting` is set on each.
std::vector<model::FieldChange> field_changes(const Fields& old_fields, const Fields& new_fields, bool all,
                                              std::optional<int> posting = std::nullopt);

// The differing fields of a record and of its postings (the n-th posting with the n-th; a
// posting only one side has gives all its fields). With `all`, every field is given, as for a
// record only one file has.
std::vector<model::FieldChange> record_changes(const RecordFields& old_record, const RecordFields& new_record, bool all);

}  // namespace veltrona::compare
