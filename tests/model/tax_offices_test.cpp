// The tax offices' names come from the official list shipped with the schema set.
#include "model/tax_offices.h"

#include <gtest/gtest.h>

namespace veltrona::model {
namespace {

TEST(TaxOffices, NamesComeFromTheOfficialListAndUnknownCodesHaveNone) {
    EXPECT_EQ(tax_office_name("0202"), "URZĄD SKARBOWY W BOLESŁAWCU");  // the list's first row
    EXPECT_EQ(tax_office_name("1228"), "DRUGI URZĄD SKARBOWY KRAKÓW");
    EXPECT_EQ(tax_office_name("3271"), "ZACHODNIOPOMORSKI URZĄD SKARBOWY W SZCZECINIE");  // its last
    EXPECT_EQ(tax_office_name("0000"), "");
    EXPECT_EQ(tax_office_name("122"), "");
    EXPECT_EQ(tax_office_name(""), "");
}

}  // namespace
}  // namespace veltrona::model
