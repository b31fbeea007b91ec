/*
 * Implements Sha256 on CNG. The constructor opens the algorithm provider and creates a hash object
 * from it, update() feeds that object, and raw_digest() finishes it, after which it takes no more
 * data. CNG reports failure as a negative status, which becomes a std::runtime_error.
 */
#include "platform/sha256_stream.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <stdexcept>

namespace veltrona::platform {

// The hash of Windows' own cryptography (CNG).
struct Sha256::Context {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    ~Context() {
        // The hash is destroyed before the provider it came from. Either handle may be null if the
        // constructor stopped half-way.
        if (hash != nullptr) ::BCryptDestroyHash(hash);
        if (algorithm != nullptr) ::BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    // The hash is created only once the provider is open. On a throw, context_ is already built,
    // so its destructor releases what was obtained.
    if (::BCryptOpenAlgorithmProvider(&context_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0 ||
        ::BCryptCreateHash(context_->algorithm, &context_->hash, nullptr, 0, nullptr, 0, 0) < 0) {
        throw std::runtime_error("SHA-256 niedostepne");
    }
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::string_view bytes) {
    while (!bytes.empty()) {
        // CNG takes a 32-bit length, so 2.5 GiB goes in as pieces of 1, 1 and 0.5 GiB.
        const auto size = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (::BCryptHashData(context_->hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())), size, 0) < 0) {
            throw std::runtime_error("SHA-256 niedostepne");
        }
        bytes.remove_prefix(size);
    }
}

std::string Sha256::raw_digest() {
    unsigned char digest[32];
    if (::BCryptFinishHash(context_->hash, digest, sizeof digest, 0) < 0) throw std::runtime_error("SHA-256 niedostepne");
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

}  // namespace veltrona::platform
