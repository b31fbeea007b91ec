/*
 * Splits a KSeF number into its parts by fixed offsets and computes the checksum those parts
 * should carry. The split also builds the 32-character text that expected_ksef_checksum feeds to
 * crc8, so both accepted spellings of a number give the same checksum.
 */
#include "extra_checks/ksef_number.h"

#include <algorithm>
#include <array>

namespace veltrona::extra_checks {
namespace {

// Lower-case digits are refused, in line with the upper-case checksum that expected_ksef_checksum
// writes.
bool _is_upper_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

bool _all_of(std::string_view text, bool (*test)(char)) { return std::all_of(text.begin(), text.end(), test); }

bool _is_digit(char c) { return c >= '0' && c <= '9'; }

bool _is_identifier_character(char c) { return _is_digit(c) || (c >= 'A' && c <= 'Z'); }

// The CRC-8 step of each byte value, so that a byte costs one look-up instead of eight shifts.
constexpr std::array<std::uint8_t, 256> CRC8_STEPS = [] {
    std::array<std::uint8_t, 256> steps{};
    for (std::size_t value = 0; value < steps.size(); ++value) {
        // For value 1, seven shifts give 0x80; the eighth pushes that bit out and XORs in the
        // polynomial, so the entry is 0x07.
        auto crc = static_cast<std::uint8_t>(value);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint8_t>((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
        steps[value] = crc;
    }
    return steps;
}();

}  // namespace

std::uint8_t crc8(std::string_view bytes) {
    std::uint8_t crc = 0;
    // The cast keeps the index within 0 to 255 where char is signed.
    for (const char byte : bytes) crc = CRC8_STEPS[crc ^ static_cast<std::uint8_t>(byte)];
    return crc;
}

std::optional<KsefNumber> split_ksef_number(std::string_view text) {
    // 10 + 1 + 8 + 1 + 12 (+ 1) + 1 + 2 characters.
    const bool middle_dash = text.size() == 36;
    // The fixed offsets below rely on this length test.
    if (text.size() != 35 && !middle_dash) return std::nullopt;
    const std::string_view identifier = text.substr(0, 10);
    const std::string_view date = text.substr(11, 8);
    const std::string_view first_half = text.substr(20, 6);
    const std::string_view second_half = text.substr(middle_dash ? 27 : 26, 6);
    const std::size_t checksum_at = text.size() - 2;
    if (text[10] != '-' || text[19] != '-' || text[checksum_at - 1] != '-' || (middle_dash && text[26] != '-'))
        return std::nullopt;
    if (!_all_of(identifier, _is_identifier_character) || !_all_of(date, _is_digit) ||
        !_all_of(first_half, _is_upper_hex) || !_all_of(second_half, _is_upper_hex) ||
        !_all_of(text.substr(checksum_at), _is_upper_hex))
        return std::nullopt;
    KsefNumber number{identifier, date, {}, text.substr(checksum_at)};
    number.checked_text.reserve(32);
    // The first 20 characters include both dashes; with six digits from each half that makes 32.
    number.checked_text.append(text.substr(0, 20)).append(first_half).append(second_half);
    return number;
}

std::string expected_ksef_checksum(const KsefNumber& number) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    const std::uint8_t crc = crc8(number.checked_text);
    // Each half of the byte gives one digit, so a leading zero is kept: 0x07 gives "07".
    return {digits[crc >> 4], digits[crc & 0x0F]};
}

}  // namespace veltrona::extra_checks
