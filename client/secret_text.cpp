#include "client/secret_text.h"

#include <atomic>
#include <csignal>
#include <new>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// The live secrets' buffers, for the signal handlers: a fixed table of lock-free slots, since a
// handler may take no lock. A slot whose address is null is free.
constexpr int kSlots = 16;
std::atomic<char*> g_secretAddress[kSlots];
std::atomic<std::size_t> g_secretBytes[kSlots];
std::atomic<const termios*> g_terminal{nullptr};

void Wipe(char* data, std::size_t bytes) {
    volatile char* p = data;
    for (std::size_t i = 0; i < bytes; ++i)
        p[i] = 0;
}

void RegisterSecret(char* data, std::size_t bytes) {
    for (int i = 0; i < kSlots; ++i) {
        char* expected = nullptr;
        if (g_secretAddress[i].compare_exchange_strong(expected, data)) {
            g_secretBytes[i] = bytes;
            return;
        }
    }
}

// The size goes before the address, so that a handler never wipes a later buffer of the slot by
// an earlier one's size.
void UnregisterSecret(char* data) {
    for (int i = 0; i < kSlots; ++i) {
        if (g_secretAddress[i].load() == data) {
            g_secretBytes[i] = 0;
            g_secretAddress[i] = nullptr;
            return;
        }
    }
}

// Gives the terminal back, wipes every secret, then lets the signal end the program as it would
// have without the handler.
void OnTerminatingSignal(int signal) {
    if (const termios* settings = g_terminal.load())
        tcsetattr(STDIN_FILENO, TCSANOW, settings);
    for (int i = 0; i < kSlots; ++i) {
        if (char* data = g_secretAddress[i].load())
            Wipe(data, g_secretBytes[i].load());
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The number of continuation bytes a lead byte announces (-1: no lead byte), and its payload.
int FollowBytes(unsigned char lead, char32_t& code) {
    if (lead < 0x80) {
        code = lead;
        return 0;
    }
    if (lead >= 0xC2 && lead < 0xE0) {
        code = lead & 0x1F;
        return 1;
    }
    if (lead >= 0xE0 && lead < 0xF0) {
        code = lead & 0x0F;
        return 2;
    }
    if (lead >= 0xF0 && lead < 0xF5) {
        code = lead & 0x07;
        return 3;
    }
    return -1;
}

// UTF-16 units of the UTF-8 text, appended to out; a byte that starts no valid sequence
// (overlong, surrogate, beyond U+10FFFF, cut short) gives U+FFFD.
void DecodeUtf8(std::string_view utf8, std::vector<char16_t>& out) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t code = 0;
        const int follow = FollowBytes(static_cast<unsigned char>(utf8[i]), code);
        bool valid = follow >= 0 && i + static_cast<std::size_t>(follow) < utf8.size();
        for (int k = 1; valid && k <= follow; ++k) {
            const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (valid && follow == 2)
            valid = code >= 0x800 && (code < 0xD800 || code > 0xDFFF);
        if (valid && follow == 3)
            valid = code >= 0x10000 && code <= 0x10FFFF;
        if (!valid) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += static_cast<std::size_t>(follow) + 1;
    }
}

} // namespace

void InstallSecretGuards() {
    struct sigaction action = {};
    action.sa_handler = OnTerminatingSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaction(signal, &action, nullptr);
}

void SetTerminalToRestore(const termios* settings) {
    g_terminal = settings;
}

SecretText::SecretText() : m_data(new char[kCapacity]) {
    RegisterSecret(m_data, kCapacity);
}

SecretText::~SecretText() {
    Wipe(m_data, kCapacity);
    UnregisterSecret(m_data);
    delete[] m_data;
}

bool SecretText::Append(char c) {
    if (m_size == kCapacity)
        return false;
    m_data[m_size++] = c;
    return true;
}

SecretBstr::SecretBstr(std::string_view utf8) {
    std::vector<char16_t> wide;
    wide.reserve(utf8.size());
    DecodeUtf8(utf8, wide);
    m_str = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    Wipe(reinterpret_cast<char*>(wide.data()), wide.size() * sizeof(char16_t));
    Register();
}

SecretBstr::SecretBstr(const char16_t* wide) : m_str(SysAllocString(wide)) {
    Register();
}

void SecretBstr::Register() {
    if (m_str == nullptr)
        throw std::bad_alloc();
    RegisterSecret(reinterpret_cast<char*>(m_str), SysStringByteLen(m_str));
}

SecretBstr::~SecretBstr() {
    Wipe(reinterpret_cast<char*>(m_str), SysStringByteLen(m_str));
    UnregisterSecret(reinterpret_cast<char*>(m_str));
    SysFreeString(m_str);
}
