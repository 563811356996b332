#include "platform/dbserver/login_cache.h"

#include "platform/dbserver/server_error.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <charconv>
#include <mutex>
#include <unordered_map>

namespace platform::dbserver {

namespace {

constexpr int kKeyBytes = 16;
constexpr unsigned kDigestBytes = 16;
// Beyond this many verifiers the cache starts afresh: a process meets few logins.
constexpr size_t kMaxEntries = 256;

struct Cache {
    std::mutex mutex;
    // SipHash-2-4 with a 128-bit digest, keyed once with random bytes: a keyed function made
    // for short texts, which costs a reopened connection little. Guarded by mutex like the
    // entries.
    EVP_MAC* mac = nullptr;
    EVP_MAC_CTX* context = nullptr;
    // Verifier -> digest of the password that passed; guarded by mutex.
    std::unordered_map<std::string, std::string> digests;

    Cache() {
        unsigned char key[kKeyBytes];
        const bool keyed = RAND_bytes(key, kKeyBytes) == 1;
        size_t digest_bytes = kDigestBytes;
        const OSSL_PARAM parameters[] = {
            OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &digest_bytes),
            OSSL_PARAM_construct_end()};
        mac = EVP_MAC_fetch(nullptr, "SIPHASH", nullptr);
        context = mac ? EVP_MAC_CTX_new(mac) : nullptr;
        const bool ready = keyed && context && EVP_MAC_init(context, key, kKeyBytes, parameters);
        OPENSSL_cleanse(key, kKeyBytes);
        if (!ready) {
            EVP_MAC_CTX_free(context);
            EVP_MAC_free(mac);
            throw ServerError(ErrorKind::Other, "The login cache cannot be keyed.");
        }
    }
    ~Cache() {
        EVP_MAC_CTX_free(context);
        EVP_MAC_free(mac);
    }

    // The digest of the verifier and the password; the caller holds mutex. The verifier binds
    // the digest to its login, so equal passwords of two logins give different digests.
    std::string Digest(const std::string& verifier, const std::string& password) {
        const unsigned char separator = 0;
        std::string digest(kDigestBytes, '\0');
        size_t length = 0;
        if (!EVP_MAC_init(context, nullptr, 0, nullptr) ||
            !EVP_MAC_update(context, reinterpret_cast<const unsigned char*>(verifier.data()),
                            verifier.size()) ||
            !EVP_MAC_update(context, &separator, 1) ||
            !EVP_MAC_update(context, reinterpret_cast<const unsigned char*>(password.data()),
                            password.size()) ||
            !EVP_MAC_final(context, reinterpret_cast<unsigned char*>(digest.data()), &length,
                           kDigestBytes) ||
            length != kDigestBytes)
            throw ServerError(ErrorKind::Other, "The login digest cannot be computed.");
        return digest;
    }
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

void AppendPart(std::string& joined, std::string_view part) {
    char length[24];
    char* end = std::to_chars(length, length + sizeof length, part.size()).ptr;
    *end++ = ':';
    joined.append(length, end);
    joined += part;
}

} // namespace

std::string LoginVerifier(std::string_view database_file, std::string_view login,
                          std::string_view salt, int iterations, std::string_view hash) {
    char count[16];
    const std::string_view iteration_text(
        count,
        static_cast<size_t>(std::to_chars(count, count + sizeof count, iterations).ptr - count));
    std::string verifier;
    verifier.reserve(database_file.size() + login.size() + salt.size() + iteration_text.size() +
                     hash.size() + 5 * 8);
    AppendPart(verifier, database_file);
    AppendPart(verifier, login);
    AppendPart(verifier, salt);
    AppendPart(verifier, iteration_text);
    AppendPart(verifier, hash);
    return verifier;
}

bool IsVerifiedLogin(const std::string& verifier, const std::string& password) {
    Cache& cache = TheCache();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    const auto found = cache.digests.find(verifier);
    if (found == cache.digests.end())
        return false;
    const std::string digest = cache.Digest(verifier, password);
    return CRYPTO_memcmp(found->second.data(), digest.data(), kDigestBytes) == 0;
}

void RememberVerifiedLogin(const std::string& verifier, const std::string& password) {
    Cache& cache = TheCache();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    std::string digest = cache.Digest(verifier, password);
    if (cache.digests.size() >= kMaxEntries)
        cache.digests.clear();
    cache.digests[verifier] = std::move(digest);
}

} // namespace platform::dbserver
