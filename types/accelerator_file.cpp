// The accelerator file of the menu command table and the key texts of its lines.
#include "base/error_log.h"
#include "base/number_text.h"
#include "platform/os/disk_files.h"
#include "platform/os/key_scan.h"
#include "types/menu_commands.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <strings.h>

namespace {

// ACCEL entry flags.
constexpr std::uint32_t kFlagVirtKey = 0x01;
constexpr std::uint32_t kFlagShift = 0x04;
constexpr std::uint32_t kFlagControl = 0x08;
constexpr std::uint32_t kFlagAlt = 0x10;

constexpr int kLogCode = 12345;

// A failure of the file itself while reading it, told apart from a bad line.
struct FileReadError {};

bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view SkipWhiteSpace(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view Trim(std::string_view text) {
    text = SkipWhiteSpace(text);
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsKeyTextChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+';
}

[[noreturn]] void InvalidKeyText(const char* keyText) {
    throw std::invalid_argument(std::string("invalid accelerator key text: ") + keyText);
}

// One binding of the file: the command and argument of the latest line with its key code.
struct Binding {
    std::string command;
    std::string argument;
};

// Reads one line without its line feed; false at the end of the file. Throws FileReadError when
// the file fails.
bool ReadLine(std::FILE* file, std::string& line) {
    line.clear();
    int c;
    while ((c = std::getc(file)) != EOF && c != '\n')
        line += static_cast<char>(c);
    if (c == EOF && std::ferror(file))
        throw FileReadError{};
    return c != EOF || !line.empty();
}

// Enters one line into the bindings (codes in order of their first line); comments, empty lines
// and lines without "=" are passed over. Throws std::invalid_argument for an invalid key text.
void ReadBinding(std::string_view line, std::map<std::uint32_t, std::size_t>& codes,
                 std::vector<Binding>& bindings) {
    line = SkipWhiteSpace(line);
    if (line.empty() || line.front() == '#' || line.front() == ';')
        return;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return;
    std::string keyText;
    for (char c : line.substr(0, equals))
        if (IsKeyTextChar(c))
            keyText += c;
    std::string_view rest = SkipWhiteSpace(line.substr(equals + 1));
    std::size_t commandEnd = 0;
    while (commandEnd < rest.size() && !IsWhiteSpace(rest[commandEnd]))
        ++commandEnd;
    Binding binding{std::string(Trim(rest.substr(0, commandEnd))),
                    std::string(Trim(rest.substr(commandEnd)))};

    const std::uint32_t code = CTMenuCommands<char>::ParseAccelKeys(keyText.c_str());
    const auto [entry, isNew] = codes.emplace(code, bindings.size());
    if (isNew)
        bindings.push_back(std::move(binding));
    else
        bindings[entry->second] = std::move(binding);
}

} // namespace

void CTMenuCommands<char>::ReadAcceleratorFile(const char* path) {
    if (path == nullptr)
        return;
    std::FILE* file = platform::os::OpenFile(path, "r");
    if (file == nullptr)
        return;
    std::map<std::uint32_t, std::size_t> codes; // key code -> binding index
    std::vector<Binding> bindings;
    try {
        std::string line;
        while (ReadLine(file, line))
            ReadBinding(line, codes, bindings);
    } catch (const FileReadError&) {
        std::fclose(file);
        errplog(kLogCode,
                "Unerwarteter Fehler beim \xD6"
                "ffnen der Accelerator Datei: %s",
                path);
        return;
    } catch (...) {
        std::fclose(file);
        errplog(kLogCode, "Unerwarteter Fehler beim Auslesen der Accelerator Datei: %s", path);
        return;
    }
    std::fclose(file);

    single_writer_guard writing(&m_lock);
    const int firstIndex = static_cast<int>(m_commands.size());
    for (const auto& [code, index] : codes)
        m_acceleratorTable[code] = firstIndex + static_cast<int>(index);
    for (const Binding& binding : bindings)
        AppendCommand(binding.command, binding.argument);
}

std::uint32_t CTMenuCommands<char>::ParseAccelKeys(const char* keyText) {
    std::uint32_t flags = 0;
    std::uint32_t key = 0;
    const char* p = keyText != nullptr ? keyText : "";
    while (IsBlank(*p))
        ++p;
    while (*p != '\0') {
        const char* plus = std::strchr(p, '+');
        const char* end = plus != nullptr ? plus : p + std::strlen(p);
        std::string word(p, end);
        while (!word.empty() && IsBlank(word.back()))
            word.pop_back();
        p = plus != nullptr ? plus + 1 : end;

        if (word.empty())
            InvalidKeyText(keyText);
        if (word.size() == 1) {
            const SHORT scan = VkKeyScanA(word[0]);
            if (key != 0 || scan == -1)
                InvalidKeyText(keyText);
            key = static_cast<std::uint32_t>(scan) & 0xFF;
            if (key < 0x30 || key > 0x5A) {
                const int shiftState = (scan >> 8) & 0xFF;
                if (shiftState & 1)
                    flags |= kFlagShift;
                if (shiftState & 2)
                    flags |= kFlagControl;
                if (shiftState & 4)
                    flags |= kFlagAlt;
            }
        } else if (strcasecmp(word.c_str(), "CTRL") == 0) {
            flags |= kFlagControl;
        } else if (strcasecmp(word.c_str(), "ALT") == 0) {
            flags |= kFlagAlt;
        } else if (strcasecmp(word.c_str(), "SHIFT") == 0) {
            flags |= kFlagShift;
        } else if (strcasecmp(word.c_str(), "INS") == 0 || strcasecmp(word.c_str(), "DEL") == 0 ||
                   strcasecmp(word.c_str(), "ENTER") == 0 || word[0] == 'E' || word[0] == 'e') {
            if (key != 0)
                InvalidKeyText(keyText);
            if (strcasecmp(word.c_str(), "INS") == 0)
                key = 0x2D;
            else if (strcasecmp(word.c_str(), "DEL") == 0)
                key = 0x2E;
            else if (strcasecmp(word.c_str(), "ENTER") == 0)
                key = 0x0D;
            else // ESC, ESCAPE and any other word of E: the escape key
                key = 0x1B;
        } else if (word[0] == 'F' || word[0] == 'f') {
            const int number = bounded_atoi(word.c_str() + 1);
            if (number < 1 || number > 12 || key != 0)
                InvalidKeyText(keyText);
            key = 0x6F + static_cast<std::uint32_t>(number);
            break; // a function key ends the key text
        } else {
            InvalidKeyText(keyText);
        }
    }
    flags |= kFlagVirtKey;
    return flags << 16 | key;
}
