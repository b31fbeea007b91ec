#pragma once
// The tax offices of the Ministry's official code list, shipped with the schema set.

#include <string_view>

namespace veltrona::model {

// The office's name as the list writes it ("URZĄD SKARBOWY W BOLESŁAWCU"); empty for a code
// the list does not have.
std::string_view tax_office_name(std::string_view code);

}  // namespace veltrona::model
