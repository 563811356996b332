/*
 * Replaces the value of each password entry in a text and copies the rest unchanged. The text is
 * cut into lines, each with its own line end; a helper finds the "=" of a line whose trimmed key
 * matches, and that position decides whether the line is copied whole or rebuilt around the
 * marker. No state is kept between calls.
 */
#include "functions/builtins/ini_password_filter.h"

#include <strings.h>

namespace builtins {

namespace {

constexpr std::string_view kKey = "DBPASSWORD";
constexpr std::string_view kRemoved = "<<<removed>>>";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The position of the line's "=" when its key is the password's, else npos.
std::size_t PasswordAssignment(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return equals;
    std::size_t begin = 0;
    std::size_t end = equals;
    while (begin < end && IsBlank(line[begin]))
        ++begin;
    while (end > begin && IsBlank(line[end - 1]))
        --end;
    // The lengths are compared first, so strncasecmp stays within the key's ten characters and a
    // longer key such as DBPASSWORD2 does not match.
    if (end - begin != kKey.size() ||
        strncasecmp(line.data() + begin, kKey.data(), kKey.size()) != 0)
        return std::string_view::npos;
    return equals;
}

} // namespace

std::string RemoveIniPasswords(std::string_view text) {
    std::string filtered;
    filtered.reserve(text.size());
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        end = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end);
        const std::size_t equals = PasswordAssignment(line);
        if (equals == std::string_view::npos) {
            filtered += line;
            continue;
        }
        // The line's own ending (CR LF, LF or none) follows the replaced value.
        std::size_t body = line.size();
        while (body > equals + 1 && (line[body - 1] == '\n' || line[body - 1] == '\r'))
            --body;
        // The blanks before "=" stay, those after it go with the value: "dbpassword = x" becomes
        // "dbpassword =" followed directly by the marker.
        filtered += line.substr(0, equals + 1);
        filtered += kRemoved;
        filtered += line.substr(body);
    }
    return filtered;
}

} // namespace builtins
