#include "base/rights_letters.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"

#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

constexpr char kPrintedLetters[] = "RWDCOGA";
constexpr std::uint32_t kFieldMask = 0x3FF;

bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

const char* SkipWhite(const char* p) {
    while (IsWhite(*p))
        ++p;
    return p;
}

// A caller's warning format is used only when every conversion is a plain %s (flag "-", width
// and precision allowed) and there are at most four of them, so that it consumes exactly the
// arguments given to it.
bool IsUsableWarningFormat(const char* format) {
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        if (*++p == '%')
            continue;
        while (*p == '-')
            ++p;
        while (std::isdigit(static_cast<unsigned char>(*p)))
            ++p;
        if (*p == '.') {
            ++p;
            while (std::isdigit(static_cast<unsigned char>(*p)))
                ++p;
        }
        if (*p != 's' || ++conversions > 4)
            return false;
    }
    return true;
}

void WarnUnknownArgument(const char* argument, const char* warning_format) {
    if (!warning_format || !IsUsableWarningFormat(warning_format)) {
        errplog(2473, "warning: ___setRights Arguments: unknown argument %s ", argument);
        return;
    }
    const int length =
        std::snprintf(nullptr, 0, warning_format, argument, argument, argument, argument);
    if (length < 0)
        return;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), warning_format, argument, argument, argument, argument);
    text.resize(static_cast<std::size_t>(length));
    errplog(2473, "%s", text.c_str());
}

int SetName(char** slot, const char* name) {
    str_free(slot);
    if (empty(name))
        return 0;
    *slot = str_dup(name);
    if (!*slot) {
        errplog(3470, "Out of Memory");
        return -1;
    }
    return 0;
}

// The value of an argument that begins with name followed (after blanks) by "=", trimmed and
// unquoted in place; null when the argument is not of that name.
char* ValueOf(char* argument, const char* name) {
    const std::size_t length = std::strlen(name);
    if (strncasecmp(argument, name, length) != 0)
        return nullptr;
    char* p = const_cast<char*>(SkipWhite(argument + length));
    if (*p != '=')
        return nullptr;
    trim(p + 1, p + 1);
    return unquote(p + 1);
}

// The arguments of a rights assignment in the order they are tried: a name setter, or the shift
// of a rights field. "World" is tried before "WorldGroup"; the "=" after the name tells them apart.
struct ArgumentName {
    const char* name;
    int (RightArgs::*setter)(const char*);
    int shift;
};
const ArgumentName kArgumentNames[] = {
    {"Owner", &RightArgs::SetOwner, -1},
    {"Group", &RightArgs::SetGroup, -1},
    {"World", &RightArgs::SetWorldGroup, -1},
    {"WorldGroup", &RightArgs::SetWorldGroup, -1},
    {"OwnerRights", nullptr, 0},
    {"GroupRights", nullptr, 10},
    {"DefaultRights", nullptr, 20},
};

} // namespace

RightBits::RightBits(const char* text) {
    Parse(text);
}

int RightBits::LetterToBit(const char* p) {
    if (!p)
        return -1;
    switch (*p | 0x20) {
    case 'r':
        return 0;
    case 'w':
        return 1;
    case 'd':
        return 2;
    case 'c':
        return 3;
    case 'o':
        return 4;
    case 'g':
        return 5;
    case 'a':
        return 6;
    case 'l':
        return 7;
    default:
        return -1;
    }
}

int RightBits::Parse(const char* text) {
    if (!text)
        return 2;
    Clear();
    if (empty(text))
        return 0;
    int result = 2;
    const char* p = SkipWhite(text);
    while (*p) {
        if (*p == '+' || *p == '-') {
            const bool grant = *p == '+';
            p = SkipWhite(p + 1);
            if (!*p)
                return result | 1;
            const int bit = LetterToBit(p);
            if (bit < 0) {
                result |= 1;
            } else {
                const std::uint32_t mask = 1u << bit;
                (grant ? m_granted : m_denied) |= mask;
                (grant ? m_denied : m_granted) &= ~mask;
                result &= ~2;
            }
        } else {
            result |= 1;
        }
        p = SkipWhite(p + 1);
    }
    return result;
}

int RightBits::ParseLetters(const char* text) {
    if (!text)
        return 2;
    Clear();
    if (empty(text))
        return 0;
    int result = 2;
    for (const char* p = SkipWhite(text); *p; p = SkipWhite(p + 1)) {
        const int bit = LetterToBit(p);
        if (bit < 0) {
            result |= 1;
        } else {
            m_granted |= 1u << bit;
            result &= ~2;
        }
    }
    return result;
}

RightArgs::~RightArgs() {
    Clear();
}

int RightArgs::Parse(const char* text, const char* warning_format) {
    if (empty(text))
        return 1;
    char buffer[1024];
    std::strncpy(buffer, text, sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
    Clear();
    int result = 0;
    char* cursor = buffer;
    while (char* argument = getnextarg(&cursor)) {
        argument = const_cast<char*>(SkipWhite(argument));
        if (!*argument)
            continue;
        bool known = false;
        for (const ArgumentName& name : kArgumentNames) {
            char* value = ValueOf(argument, name.name);
            if (!value)
                continue;
            known = true;
            if (name.shift >= 0)
                SetRights(value, name.shift);
            else
                result = (this->*name.setter)(value);
            break;
        }
        if (!known)
            WarnUnknownArgument(argument, warning_format);
    }
    return result;
}

int RightArgs::SetOwner(const char* name) {
    return SetName(&m_owner, name);
}
int RightArgs::SetGroup(const char* name) {
    return SetName(&m_group, name);
}
int RightArgs::SetWorldGroup(const char* name) {
    return SetName(&m_worldGroup, name);
}

void RightArgs::SetRights(const char* text, int shift) {
    if (shift < 0 || shift > 22)
        return;
    const std::uint32_t field = kFieldMask << shift;
    m_granted &= ~field;
    m_denied &= ~field;
    RightBits bits;
    const int result = bits.Parse(text);
    if (result == 1)
        errplog(2472, "warning: ___setRights: unknown Right-Symbol found in \"%s\"",
                text ? text : "");
    else if (result >= 2)
        errplog(2472, "warning: ___setRights: invalid Right-Symbols: \"%s\"", text ? text : "");
    m_granted |= (bits.Granted() & kFieldMask) << shift;
    m_denied |= (bits.Denied() & kFieldMask) << shift;
}

void RightArgs::Clear() {
    str_free(&m_owner);
    str_free(&m_group);
    str_free(&m_worldGroup);
    m_granted = m_denied = 0;
}

bool RightArgs::IsEmpty() const {
    return !m_owner && !m_group && !m_worldGroup && m_granted == 0 && m_denied == 0;
}

void RightArgs::Print(std::FILE* stream) const {
    if (!stream)
        return;
    const struct {
        const char* key;
        const char* name;
    } names[] = {{"Owner", m_owner}, {"Group", m_group}, {"WorldGroup", m_worldGroup}};
    for (const auto& n : names) {
        if (n.name)
            std::fprintf(stream, "\"%s=%s\" ", n.key, n.name);
    }
    rights_print(stream, "OwnerRights", m_granted, m_denied);
    rights_print(stream, "GroupRights", m_granted >> 10, m_denied >> 10);
    rights_print(stream, "DefaultRights", m_granted >> 20, m_denied >> 20);
}

void rights_print(std::FILE* stream, const char* name, std::uint32_t granted,
                  std::uint32_t denied) {
    const std::uint32_t printable = (1u << 7) - 1;
    if (!stream || ((granted | denied) & printable) == 0)
        return;
    std::fprintf(stream, "\"%s=", name ? name : "");
    for (int bit = 0; bit < 7; ++bit) {
        if (granted & (1u << bit))
            std::fprintf(stream, "+%c", kPrintedLetters[bit]);
        else if (denied & (1u << bit))
            std::fprintf(stream, "-%c", kPrintedLetters[bit]);
    }
    std::fprintf(stream, "\" ");
}
