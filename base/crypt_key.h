#pragma once
// Key objects of the password cipher: made by makeCryptKey, owned by the caller through a holder
// and freed by crypt_release. A key object is used by one thread at a time; nothing is shared
// between key objects, so any number of threads may make and use their own.

#include "platform/com/win_types.h"
#include "platform/crypto/md5.h"
#include "platform/crypto/rc2_session_key.h"

#include <memory>

// A key object: the tag, the provider context (libcrypto's MD5), the hash of the key material
// and the RC2 key derived from it with the provider's defaults.
struct CCryptKey {
    DWORD tag = 0;
    std::unique_ptr<platform::crypto::Md5Algorithm> context;
    std::unique_ptr<platform::crypto::Md5Hash> hash;
    std::unique_ptr<platform::crypto::Rc2SessionKey> key;
};

namespace base {

// The tag of a live key object: the characters "CCRY" in memory order.
constexpr DWORD kCryptKeyTag = DWORD('C') | DWORD('C') << 8 | DWORD('R') << 16 | DWORD('Y') << 24;

// True for a key object that carries the tag.
bool IsCryptKey(const CCryptKey* key);

} // namespace base

// Makes a key from keyLength key bytes; with no key bytes or a length of 0 from the default pass
// phrase of the installation's key file. 0 holder set; 1 no holder; 2 provider context not
// acquired, or the key file not readable (errno set); 3 hash not created or not fed (also for a
// negative length); 4 key not derived; 5 out of memory. On any failure the holder is set to null.
int makeCryptKey(CCryptKey** holder, const BYTE* keyBytes, int keyLength);

// Destroys the key object in the holder and sets the holder to null. 0 destroyed; 1 no holder or
// no valid key object in it.
int crypt_release(CCryptKey** holder);

// Acquires the provider context into a key object. 0 acquired; -1 not (no valid key object, or
// libcrypto offers no MD5).
int crypt_acquire(CCryptKey* key);
