#pragma once
// SHA-256 over bytes that arrive piece by piece, and over one text in memory.

#include <memory>
#include <string>
#include <string_view>

namespace veltrona::platform {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;

    void update(std::string_view bytes);
    // 64 lower-case hexadecimal digits; the object is finished afterwards.
    std::string hex_digest();

private:
    // The 32 bytes of the digest.
    std::string raw_digest();

    struct Context;
    std::unique_ptr<Context> context_;
};

// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace veltrona::platform
