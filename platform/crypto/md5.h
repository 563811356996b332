#pragma once
// MD5 from libcrypto: the algorithm (fetched from the default provider; missing in a FIPS-only
// configuration) and hashes made from it. Each object is used by one thread at a time; failures
// are reported by results, never by exceptions.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <openssl/types.h>

namespace platform::crypto {

using Md5Digest = std::array<std::uint8_t, 16>;

class Md5Algorithm {
public:
    // The MD5 algorithm of libcrypto's default provider; null when it is not offered.
    static std::unique_ptr<Md5Algorithm> fetch();
    ~Md5Algorithm();
    Md5Algorithm(const Md5Algorithm&) = delete;
    Md5Algorithm& operator=(const Md5Algorithm&) = delete;

    EVP_MD* get() const { return m_md; }

private:
    explicit Md5Algorithm(EVP_MD* md) : m_md(md) {}
    EVP_MD* m_md;
};

class Md5Hash {
public:
    // A new, empty hash of the algorithm; null when libcrypto cannot start one.
    static std::unique_ptr<Md5Hash> create(const Md5Algorithm& algorithm);
    ~Md5Hash();
    Md5Hash(const Md5Hash&) = delete;
    Md5Hash& operator=(const Md5Hash&) = delete;

    // Feeds more data; false when libcrypto refuses it.
    bool update(const void* data, std::size_t length);
    // The digest of everything fed so far; the hash stays open for more data.
    bool digest(Md5Digest& out) const;

private:
    explicit Md5Hash(EVP_MD_CTX* ctx) : m_ctx(ctx) {}
    EVP_MD_CTX* m_ctx;
};

} // namespace platform::crypto
