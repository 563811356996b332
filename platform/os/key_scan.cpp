#include "platform/os/key_scan.h"

namespace {

constexpr int kShift = 0x100;
constexpr int kCtrl = 0x200;

// The US layout's punctuation keys: unshifted character, shifted character, virtual key.
struct PunctuationKey {
    char plain;
    char shifted;
    int vk;
};

constexpr PunctuationKey kPunctuationKeys[] = {
    {';', ':', 0xBA},  {'=', '+', 0xBB}, {',', '<', 0xBC},  {'-', '_', 0xBD},
    {'.', '>', 0xBE},  {'/', '?', 0xBF}, {'`', '~', 0xC0},  {'[', '{', 0xDB},
    {'\\', '|', 0xDC}, {']', '}', 0xDD}, {'\'', '"', 0xDE},
};

// The characters on the shifted digit keys, for the digits 0 to 9.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

int ScanCode(char ch) {
    if (ch >= 'a' && ch <= 'z')
        return 'A' + (ch - 'a');
    if (ch >= 'A' && ch <= 'Z')
        return kShift | ch;
    if (ch >= '0' && ch <= '9')
        return ch;
    for (int digit = 0; digit < 10; ++digit)
        if (kShiftedDigits[digit] == ch)
            return kShift | ('0' + digit);
    for (const PunctuationKey& key : kPunctuationKeys) {
        if (key.plain == ch)
            return key.vk;
        if (key.shifted == ch)
            return kShift | key.vk;
    }
    switch (ch) {
    case ' ':
        return 0x20;
    case '\b':
        return 0x08;
    case '\t':
        return 0x09;
    case '\r':
        return 0x0D;
    case '\n': // CTRL+RETURN types a line feed
        return kCtrl | 0x0D;
    case '\x1B':
        return 0x1B;
    default:
        return -1;
    }
}

} // namespace

SHORT VkKeyScanA(char ch) {
    return static_cast<SHORT>(ScanCode(ch));
}
