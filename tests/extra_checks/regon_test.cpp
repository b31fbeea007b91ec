#include "extra_checks/regon.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrona::extra_checks {
namespace {

TEST(ExtraChecksRegon, LengthDigitsAndCheckDigits) {
    struct Case {
        const char* value;
        bool valid;
    };
    for (const Case c : {
             Case{"123456785", true},
             Case{"100000050", true},             // remainder 10 counts as check digit 0
             Case{"123456784", false},            // wrong check digit
             Case{"100000051", false},            // remainder 10 does not allow 1
             Case{"000000000", false},            // check digit right, but zeros only
             Case{"12345678", false},             // eight digits
             Case{"1234567850", false},           // ten digits
             Case{"12345678512347", true},
             Case{"12345678512348", false},       // wrong fourteenth digit
             Case{"12345678500010", true},        // long remainder 10 counts as 0
             Case{"12345678500011", false},
             Case{"00000000000000", false},
             Case{"1234567851234", false},        // thirteen digits
             Case{"123456785123470", false},      // fifteen digits
             Case{" 123456785", false},           // nothing is trimmed
             Case{"123-456-785", false},
             Case{"12345678\xD9\xA5", false},     // ARABIC-INDIC DIGIT FIVE
             Case{"", false},
         }) {
        EXPECT_EQ(valid_regon(c.value), c.valid) << c.value;
    }
}

TEST(ExtraChecksRegon, LongNumberNeedsAValidNineDigitPrefix) {
    // 123456784 is not a valid REGON, so no fourteenth digit can make 1234567841234x valid.
    for (char last = '0'; last <= '9'; ++last) {
        const std::string value = std::string("1234567841234") + last;
        EXPECT_FALSE(valid_regon(value)) << value;
    }
}

}  // namespace
}  // namespace veltrona::extra_checks
