#pragma once
// KSeF numbers (the national e-invoice system's invoice numbers): their parts and their
// checksum. A number reads NIP-YYYYMMDD-XXXXXXXXXXXX-CC: the issuer's identifier, the day
// the invoice was accepted, twelve hexadecimal digits (which the official schema lets be
// split by one more dash in the middle) and a CRC-8 over the rest, in two upper-case
// hexadecimal digits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrona::extra_checks {

// CRC-8 with the polynomial 0x07, initial value 0, no reflection and no final XOR.
std::uint8_t crc8(std::string_view bytes);

struct KsefNumber {
    std::string_view identifier;  // a NIP of ten digits, or another identifier the schema admits
    std::string_view date;        // YYYYMMDD as written
    std::string checked_text;     // the 32 characters the checksum covers (without the optional middle dash)
    std::string_view checksum;    // the last two characters
};

// The parts of a number of the shape the schema describes (35 characters, or 36 with the
// middle dash); nothing for any other text.
std::optional<KsefNumber> split_ksef_number(std::string_view text);

// The two upper-case hexadecimal digits the number's checksum should be.
std::string expected_ksef_checksum(const KsefNumber& number);

}  // namespace veltrona::extra_checks
