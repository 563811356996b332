#include "platform/crypto/md5.h"

#include <new>
#include <openssl/evp.h>

namespace platform::crypto {

std::unique_ptr<Md5Algorithm> Md5Algorithm::fetch() {
    EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    if (!md)
        return nullptr;
    std::unique_ptr<Md5Algorithm> algorithm(new (std::nothrow) Md5Algorithm(md));
    if (!algorithm)
        EVP_MD_free(md);
    return algorithm;
}

Md5Algorithm::~Md5Algorithm() {
    EVP_MD_free(m_md);
}

std::unique_ptr<Md5Hash> Md5Hash::create(const Md5Algorithm& algorithm) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx)
        return nullptr;
    if (EVP_DigestInit_ex2(ctx, algorithm.get(), nullptr) != 1) {
        EVP_MD_CTX_free(ctx);
        return nullptr;
    }
    std::unique_ptr<Md5Hash> hash(new (std::nothrow) Md5Hash(ctx));
    if (!hash)
        EVP_MD_CTX_free(ctx);
    return hash;
}

Md5Hash::~Md5Hash() {
    EVP_MD_CTX_free(m_ctx);
}

bool Md5Hash::update(const void* data, std::size_t length) {
    return EVP_DigestUpdate(m_ctx, data, length) == 1;
}

bool Md5Hash::digest(Md5Digest& out) const {
    // Finishing a copy keeps this hash open, as the key maker expects of a hash object.
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    unsigned length = 0;
    const bool done = copy && EVP_MD_CTX_copy_ex(copy, m_ctx) == 1 &&
                      EVP_DigestFinal_ex(copy, out.data(), &length) == 1 && length == out.size();
    EVP_MD_CTX_free(copy);
    return done;
}

} // namespace platform::crypto
