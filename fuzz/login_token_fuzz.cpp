// Login tokens over any text, with a test key file and the token clock fixed: decoding reads
// nothing past the text and gives a name of 1 to 99 characters only with result 0; a name made
// of the input's first bytes comes back from its own token; and the same text read as a restart
// record file gives only well-formed records.
#include "fuzz_support.h"
#include "session/restart_records.h"
#include "session/token_clock.h"
#include "session/vantrel_user.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// The time of the seed tokens: seeds made then are fresh.
constexpr std::int64_t kNow = 1700000000;

std::int64_t Now() {
    return kNow;
}

// The fixed test key of the tests: key block 01 02 ... 28 and a 24-character pass phrase.
void Prepare() {
    static const bool done = [] {
        fuzzsupport::EnterWorkDirectory();
        unsetenv("VANTREL_KEYFILE");
        std::string key;
        for (int i = 1; i <= 40; ++i)
            key += static_cast<char>(i);
        key += "Test-Pass-Phrase-2468ACE";
        fuzzsupport::WriteInput("vantrel.key", reinterpret_cast<const uint8_t*>(key.data()),
                                key.size());
        chmod("vantrel.key", 0600);
        session::SetTokenClock(&Now);
        return true;
    }();
    (void)done;
}

void Require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Prepare();
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string name = "unchanged";
    const int decoded = CVANTRELUser::DecodeLoginToken(text.c_str(), 120, name);
    if (decoded == 0)
        Require(!name.empty() && name.size() <= 99);
    else
        Require(name == "unchanged");

    // A name of the input's first bytes (up to a NUL) round-trips through its token.
    const std::string user = text.substr(0, std::min<size_t>(std::strlen(text.c_str()), 100));
    std::string token;
    const int built = CVANTRELUser::BuildLoginToken(user.c_str(), token);
    if (built == 0) {
        std::string back;
        Require(CVANTRELUser::DecodeLoginToken(token.c_str(), 120, back) == 0 && back == user);
    } else {
        Require(built == -1 || built == -3);
    }

    for (const session::RestartRecord& record : session::ParseRestartRecords(text)) {
        Require(record.digest.size() == 64 && record.time >= 0);
        Require(text.find(record.digest) != std::string::npos);
    }
    return 0;
}
