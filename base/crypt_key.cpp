#include "base/crypt_key.h"

#include "platform/crypto/key_file.h"

#include <new>
#include <openssl/crypto.h>

using platform::crypto::Md5Digest;

bool base::IsCryptKey(const CCryptKey* key) {
    return key && key->tag == base::kCryptKeyTag;
}

int crypt_acquire(CCryptKey* key) {
    if (!base::IsCryptKey(key))
        return -1;
    key->context = platform::crypto::Md5Algorithm::fetch();
    return key->context ? 0 : -1;
}

int makeCryptKey(CCryptKey** holder, const BYTE* keyBytes, int keyLength) {
    if (!holder)
        return 1;
    *holder = nullptr;

    platform::crypto::InstallationKeys installation;
    if (!keyBytes || keyLength == 0) {
        if (!platform::crypto::read_key_file(installation))
            return 2;
        keyBytes = reinterpret_cast<const BYTE*>(installation.passPhrase.data());
        keyLength = static_cast<int>(installation.passPhrase.size());
    }

    // Whatever was made before a failure goes with the object.
    std::unique_ptr<CCryptKey> key(new (std::nothrow) CCryptKey);
    if (!key)
        return 5;
    key->tag = base::kCryptKeyTag;
    if (crypt_acquire(key.get()) != 0)
        return 2;

    key->hash = platform::crypto::Md5Hash::create(*key->context);
    if (!key->hash || keyLength < 0 || !key->hash->update(keyBytes, static_cast<size_t>(keyLength)))
        return 3;

    Md5Digest digest;
    if (!key->hash->digest(digest))
        return 4;
    key->key.reset(new (std::nothrow) platform::crypto::Rc2SessionKey(digest));
    OPENSSL_cleanse(digest.data(), digest.size());
    if (!key->key)
        return 4;

    *holder = key.release();
    return 0;
}

int crypt_release(CCryptKey** holder) {
    if (!holder || !base::IsCryptKey(*holder))
        return 1;
    delete *holder;
    *holder = nullptr;
    return 0;
}
