/*
 * Implements Sha256 on OpenSSL's EVP interface. The constructor prepares the digest context,
 * update() feeds it as often as needed, and raw_digest() ends the calculation, so no update() may
 * follow it. A failure in any of these steps becomes a std::runtime_error.
 */
#include "platform/sha256_stream.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace veltrona::platform {

struct Sha256::Context {
    struct Free {
        void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
    };
    // Null when OpenSSL cannot allocate the context, which the constructor checks before using it.
    std::unique_ptr<EVP_MD_CTX, Free> digest{EVP_MD_CTX_new()};
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    if (!context_->digest || EVP_DigestInit_ex(context_->digest.get(), EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 niedostepne");
    }
}

// Defaulted here because unique_ptr can delete a Context only where that type is complete.
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::string_view bytes) {
    if (EVP_DigestUpdate(context_->digest.get(), bytes.data(), bytes.size()) != 1) {
        throw std::runtime_error("SHA-256 niedostepne");
    }
}

std::string Sha256::raw_digest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_->digest.get(), digest, &length) != 1) {
        throw std::runtime_error("SHA-256 niedostepne");
    }
    return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace veltrona::platform
