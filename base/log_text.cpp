// Log entries whose values cannot break their line.
#include "base/log_text.h"

#include "base/error_log.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <sys/types.h>

namespace base {

namespace {

// Where the mark " :(" stands in the first line of every entry, after its time.
constexpr std::size_t kEntryMarkAt = 24;

bool IsControl(unsigned char c) {
    return (c >= 1 && c < 32) || c == 127;
}

// One directive already read into spec ("%", flags, width, precision, length) formatted with
// its argument of the type the conversion and length name.
void AppendNumber(std::string& out, const std::string& spec, const std::string& length,
                  char conversion, va_list& args) {
    const std::string directive = spec + length + conversion;
    const char* f = directive.c_str();
    switch (conversion) {
    case 'd':
    case 'i':
        if (length == "l")
            out += FormatTextF(f, va_arg(args, long));
        else if (length == "ll" || length == "q")
            out += FormatTextF(f, va_arg(args, long long));
        else if (length == "j")
            out += FormatTextF(f, va_arg(args, intmax_t));
        else if (length == "z" || length == "Z")
            out += FormatTextF(f, va_arg(args, ssize_t));
        else if (length == "t")
            out += FormatTextF(f, va_arg(args, ptrdiff_t));
        else
            out += FormatTextF(f, va_arg(args, int));
        break;
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        if (length == "l")
            out += FormatTextF(f, va_arg(args, unsigned long));
        else if (length == "ll" || length == "q")
            out += FormatTextF(f, va_arg(args, unsigned long long));
        else if (length == "j")
            out += FormatTextF(f, va_arg(args, uintmax_t));
        else if (length == "z" || length == "Z")
            out += FormatTextF(f, va_arg(args, size_t));
        else if (length == "t")
            out += FormatTextF(f, va_arg(args, ptrdiff_t));
        else
            out += FormatTextF(f, va_arg(args, unsigned int));
        break;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        if (length == "L")
            out += FormatTextF(f, va_arg(args, long double));
        else
            out += FormatTextF(f, va_arg(args, double));
        break;
    case 'p':
        out += FormatTextF(f, va_arg(args, void*));
        break;
    default:
        break;
    }
}

} // namespace

namespace {

bool ReadsAsAnEntry(std::string_view line) {
    // Every entry begins with its 24 characters of time and " :(": a value's line break that
    // begins such a line would forge an entry of its own.
    return line.size() >= kEntryMarkAt + 3 && line.substr(kEntryMarkAt, 3) == " :(";
}

} // namespace

std::string EscapeLogValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const auto byte = static_cast<unsigned char>(c);
        if (!IsControl(byte) || c == '\t') {
            escaped += c;
        } else if (c == '\n') {
            // The system's own messages span lines; a line break stays unless the line it
            // begins would read as another entry.
            escaped += ReadsAsAnEntry(value.substr(i + 1)) ? "\\n" : "\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else {
            escaped += "\\x";
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
        }
    }
    return escaped;
}

std::string FormatLogText(const char* format, va_list arguments) {
    std::string out;
    if (format == nullptr)
        return out;
    va_list args;
    va_copy(args, arguments);
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        std::string spec = "%";
        while (*p != '\0' && std::strchr("-+ #0'", *p) != nullptr)
            spec += *p++;
        if (*p == '*') {
            // A negative width is the flag "-" and its size, as printf reads it.
            spec += std::to_string(va_arg(args, int));
            ++p;
        } else {
            while (*p >= '0' && *p <= '9')
                spec += *p++;
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                // A negative precision is none.
                if (const int precision = va_arg(args, int); precision >= 0)
                    spec += "." + std::to_string(precision);
                ++p;
            } else {
                spec += '.';
                while (*p >= '0' && *p <= '9')
                    spec += *p++;
            }
        }
        std::string length;
        while (*p != '\0' && std::strchr("hlLqjzZt", *p) != nullptr)
            length += *p++;
        const char conversion = *p;
        if (conversion == '\0') {
            out.append(start);
            break;
        }
        ++p;
        if (conversion == 's' && length.empty()) {
            const char* value = va_arg(args, const char*);
            out += FormatTextF((spec + "s").c_str(),
                               EscapeLogValue(value != nullptr ? value : "(null)").c_str());
        } else if (conversion == 'c' && length.empty()) {
            const char value = static_cast<char>(va_arg(args, int));
            const std::string escaped = EscapeLogValue(std::string_view(&value, 1));
            out += escaped.size() == 1 ? FormatTextF((spec + "c").c_str(), value)
                                       : FormatTextF((spec + "s").c_str(), escaped.c_str());
        } else if (conversion == 'n') {
            (void)va_arg(args, int*);
        } else if (conversion == 's') {
            out += FormatTextF((spec + length + "s").c_str(), va_arg(args, const wchar_t*));
        } else if (conversion == 'c') {
            out += FormatTextF((spec + length + "c").c_str(), va_arg(args, wint_t));
        } else if (conversion == 'm') {
            out += FormatTextF((spec + "s").c_str(), std::strerror(errno));
        } else if (std::strchr("diouxXeEfFgGaAp", conversion) != nullptr) {
            AppendNumber(out, spec, length, conversion, args);
        } else {
            out.append(start, p);
        }
    }
    va_end(args);
    return out;
}

} // namespace base
