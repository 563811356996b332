// The OEM extension module of a session's role: found beside the client program, validated by its
// identification reply, asked for relationship rules, unloaded by the role.
#include "session/application_role.h"

#include "base/crypt_text.h"
#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/number_text.h"
#include "base/password_cipher.h"
#include "base/text_scan.h"
#include "platform/os/dynamic_library.h"
#include "platform/os/native_path.h"
#include "session/oem_rule.h"
#include "session/vantrel_user.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr const char* kModuleFile = "$(VTLEXE:|+-)OEMVANTREL.dll";
constexpr const char* kFileNameVariable = "VANTREL_OEM_DLL_FileName";
constexpr int kFileNameLength = 24;
constexpr int kProtocol = 550;
// Replies and rules are read to this many characters; the buffers hold one more.
constexpr std::size_t kMaxText = 1023;

// The words of the last rule read: shared by the process, written only by GetOemRelationship,
// whose one caller reads the rules once per process under its guard.
std::string g_ruleWords[3];

// The text of a module, read to kMaxText characters.
std::string_view ModuleText(const char* text) {
    return text != nullptr ? std::string_view(text, strnlen(text, kMaxText)) : std::string_view();
}

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// The reply as plain text in buffer (kMaxText + 1 bytes): a plain reply as it stands, a reply in
// the cipher's text form deciphered; false when that fails.
bool PlainReply(std::string_view reply, char* buffer) {
    const int length = static_cast<int>(reply.size());
    if (crypt_decrypt_text(nullptr, reply.data(), length, nullptr, nullptr) == 4) {
        std::copy(reply.begin(), reply.end(), buffer);
        buffer[reply.size()] = '\0';
        return true;
    }
    return CSWProtect::decipherPwd(reply.data(), length, buffer, kMaxText + 1) == 0;
}

} // namespace

int CApplicationRole::LoadOemDll() {
    QELENV& environment = m_session->GetEnvironment();
    const std::string path = platform::os::LibraryFileName(
        platform::os::NativePath(environment.expand(kModuleFile).c_str()).c_str());
    environment.put((std::string(kFileNameVariable) + "=").c_str());
    m_oemModule = LoadLibrary(path.c_str());
    if (m_oemModule == nullptr)
        return 0;
    m_oemId = reinterpret_cast<OemIdFunction>(GetProcAddress(m_oemModule, kOemIdName));
    if (m_oemId == nullptr) {
        errplog(0, "%s invalid!", path.c_str());
        FreeLibrary(m_oemModule);
        m_oemModule = nullptr;
        return 0;
    }
    std::int32_t word = 0;
    const char* reply = nullptr;
    try {
        m_oemId(&word, &reply);
    } catch (...) {
        errplog(1, "unhandled exception calling OEM-Dll:oem_id()");
        reply = nullptr;
    }
    const std::string_view text = ModuleText(reply);
    char buffer[kMaxText + 1] = {};
    if (!IsBlank(text) && PlainReply(text, buffer) && ParseOemReply(buffer) == 0) {
        environment.putReadonly((std::string(kFileNameVariable) + "=" + path).c_str(),
                                kFileNameLength);
        return 0;
    }
    errplog(1, "%s invalid!", path.c_str());
    m_oemId = nullptr;
    FreeLibrary(m_oemModule);
    m_oemModule = nullptr;
    return 0;
}

int CApplicationRole::ParseOemReply(char* reply) {
    char* cursor = reply;
    const char* word = getnextarg(&cursor);
    if ((empty(word) ? -1 : bounded_atoi(word)) != kProtocol)
        return -1;
    for (int unused = 2; unused <= 5; ++unused)
        getnextarg(&cursor);
    for (std::int32_t& count : m_oemCounts) {
        word = getnextarg(&cursor);
        if (!empty(word))
            count = bounded_atoi(word);
    }
    word = getnextarg(&cursor);
    if (!empty(word) && std::strncmp(word, "QELOEM", 6) == 0)
        return 0;
    std::fill(std::begin(m_oemCounts), std::end(m_oemCounts), 0);
    return -2;
}

std::int32_t CApplicationRole::GetOemRelationshipCount() const {
    return m_oemModule != nullptr ? m_oemCounts[2] : 0;
}

int CApplicationRole::GetOemRelationship(int index, const char** relationshipId,
                                         const char** firstType, const char** secondType) {
    if (m_oemModule == nullptr)
        return 1;
    const auto deliver = reinterpret_cast<OemRelationshipFunction>(
        GetProcAddress(m_oemModule, kOemRelationshipName));
    if (deliver == nullptr)
        return 1;
    int result = 1;
    char* copy = nullptr;
    try {
        const char* rule = nullptr;
        if (deliver(index, &rule) == 0) {
            const std::string_view text = ModuleText(rule);
            result = 2;
            if (!IsBlank(text)) {
                result = 3;
                copy = str_dup(text.data(), static_cast<int>(text.size()));
                if (copy != nullptr) {
                    result = 4;
                    if (session::SplitOemRule(copy, g_ruleWords) == 0) {
                        *relationshipId = g_ruleWords[0].c_str();
                        *firstType = g_ruleWords[1].c_str();
                        *secondType = g_ruleWords[2].c_str();
                        result = 0;
                    }
                }
            }
        }
    } catch (...) {
        errplog(1, "unhandled exception reading from OEM-Dll:OEM_RelationShip() at pos %d", index);
    }
    str_free(&copy);
    return result;
}
