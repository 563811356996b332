// Login tokens: a user's name with its time and a checksum in the password cipher's text form,
// their two checks, the automatic-login id and the restart argument that carries a new token.
#include "session/vantrel_user.h"

#include "base/error_log.h"
#include "base/password_cipher.h"
#include "base/text_scan.h"
#include "platform/com/code_page.h"
#include "platform/crypto/key_file.h"
#include "session/restart_records.h"
#include "session/token_clock.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <strings.h>

namespace {

constexpr std::size_t kMaxNameLength = 99;
// The cipher's text form of a token fits 299 characters, and so does a deciphered text.
constexpr int kCipherBuffer = 300;
constexpr std::size_t kTimeDigits = 10;
constexpr std::size_t kNameOffset = 12;
constexpr std::int64_t kAutologinSeconds = 120;
constexpr long kDefaultRestartMinutes = 720;
constexpr long kMinRestartMinutes = 10;
constexpr long kMaxRestartMinutes = 10080;
constexpr int kKeyFileShared = 2;

// A token is as safe as the key file it is enciphered with: false, with one line naming the file,
// while users other than its owner may read it.
bool KeyFileIsPrivate() {
    const std::string path = platform::crypto::key_file_path();
    if (!platform::crypto::readable_by_others(path))
        return true;
    errplog(kKeyFileShared,
            "%s may be read by other users than its owner: login tokens are neither built nor "
            "accepted",
            path.c_str());
    return false;
}

unsigned ByteSum(std::string_view text) {
    unsigned sum = 0;
    for (const char c : text)
        sum += static_cast<unsigned char>(c);
    return sum;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

int CVANTRELUser::BuildLoginToken(const char* name, std::string& token) {
    if (empty(name))
        return -1;
    const std::size_t length = std::strlen(name);
    if (length > kMaxNameLength)
        return -3;
    if (!KeyFileIsPrivate())
        return -1;
    char lengthField[3];
    std::snprintf(lengthField, sizeof lengthField, "%2.2d", static_cast<int>(length));
    std::string text = std::to_string(session::TokenTime()) + lengthField + name;
    char checksum[3];
    std::snprintf(checksum, sizeof checksum, "%2.2X", (256 - ByteSum(text) % 256) % 256);
    text += checksum;
    char cipher[kCipherBuffer] = {};
    const int result =
        CSWProtect::cipherPwd(text.data(), static_cast<int>(text.size()), cipher, kCipherBuffer);
    if (result != 0)
        return result;
    token = cipher;
    return 0;
}

int CVANTRELUser::DecodeLoginToken(const char* token, std::int64_t maxAge, std::string& name) {
    if (empty(token))
        return -5;
    if (!KeyFileIsPrivate())
        return -1;
    // A text that is not in the cipher's form is refused (-1), never taken as it stands.
    char plain[kCipherBuffer] = {};
    const std::size_t tokenLength = std::strlen(token);
    const int deciphered = CSWProtect::decipherPwd(
        token, static_cast<int>(std::min<std::size_t>(tokenLength, INT32_MAX)), plain,
        kCipherBuffer);
    if (deciphered != 0)
        return deciphered;
    const std::string_view text(plain);
    if (text.size() < 2)
        return -1;
    const std::size_t checked = text.size() - 2;
    const int high = HexDigit(text[checked]);
    const int low = HexDigit(text[checked + 1]);
    if (high < 0 || low < 0 ||
        (ByteSum(text.substr(0, checked)) + static_cast<unsigned>(16 * high + low)) % 256 != 0)
        return -1;
    if (checked < kNameOffset || !IsDigit(text[kTimeDigits]) || !IsDigit(text[kTimeDigits + 1]))
        return -2;
    const std::size_t length =
        static_cast<std::size_t>(10 * (text[kTimeDigits] - '0') + (text[kTimeDigits + 1] - '0'));
    if (length == 0)
        return -2;
    if (length + kNameOffset != checked)
        return -3;
    const std::string timeField(text.substr(0, kTimeDigits));
    const std::int64_t made = std::strtoll(timeField.c_str(), nullptr, 10);
    // Compared unsigned: a token made later than now counts as too old.
    const std::uint64_t age =
        static_cast<std::uint64_t>(session::TokenTime()) - static_cast<std::uint64_t>(made);
    if (age > static_cast<std::uint64_t>(maxAge))
        return -4;
    name.assign(text.substr(kNameOffset, length));
    return 0;
}

int CVANTRELUser::TryJobServerRestart_Time() const {
    const long minutes = m_environment.getLong("TryJobServerRestart_Time", kDefaultRestartMinutes);
    if (minutes < 0)
        return kDefaultRestartMinutes;
    return static_cast<int>(std::clamp(minutes, kMinRestartMinutes, kMaxRestartMinutes));
}

int CVANTRELUser::CheckRestartToken(const char* token, std::u16string& name) const {
    const std::int64_t window = std::int64_t{TryJobServerRestart_Time()} * 60;
    std::string decoded;
    const int result = DecodeLoginToken(token, window, decoded);
    if (result != 0)
        return result;
    // The same text serves an automatic login: only a token recorded for a restart counts, once.
    if (!session::RedeemRestartToken(token, session::TokenTime(), window))
        return -4;
    name = platform::com::AnsiToWide(decoded);
    return 0;
}

int CVANTRELUser::CheckAutologinToken(const char* token, std::u16string& name) const {
    std::string decoded;
    const int result = DecodeLoginToken(token, kAutologinSeconds, decoded);
    if (result == 0)
        name = platform::com::AnsiToWide(decoded);
    return result;
}

int CVANTRELUser::GetAutologinID(std::string& token) {
    return BuildLoginToken(m_userID.c_str(), token);
}

int CVANTRELUser::BuildRestartArgument(std::string& line) {
    const char* commandLine = m_startOptions.GetCommandLine();
    line = commandLine != nullptr ? commandLine : "";
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    const int count = m_startOptions.GetArgc();
    const char* last = count > 1 ? m_startOptions.GetArgv()[count - 1] : nullptr;
    if (last != nullptr && strncasecmp(last, "-restart=", 9) == 0 && last[9] != '\0') {
        const std::size_t blank = line.find_last_of(" \t");
        if (blank != std::string::npos)
            line.erase(blank);
    }
    std::string token;
    const int built = BuildLoginToken(m_userID.c_str(), token);
    if (built != 0)
        return built;
    if (!session::RecordRestartToken(token, session::TokenTime(),
                                     std::int64_t{TryJobServerRestart_Time()} * 60))
        return -1;
    line += " -restart=" + token;
    return 0;
}
