#include "script/revision_keys.h"

#include "base/ansi_case.h"
#include "base/revision_key.h"

#include <cstring>

namespace {

constexpr char kCapitals[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kSmall[] = "abcdefghijklmnopqrstuvwxyz";
constexpr char kDigitsCapitals[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kDigitsSmall[] = "0123456789abcdefghijklmnopqrstuvwxyz";

const char* alphabet_of(char range) {
    switch (range) {
    case 'a':
        return kSmall;
    case 'X':
        return kDigitsCapitals;
    case 'x':
        return kDigitsSmall;
    default:
        return kCapitals;
    }
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string decimal_successor(const std::string& revision) {
    std::size_t end = 0;
    while (end < revision.size() && is_digit(revision[end]))
        ++end;
    std::size_t start = 0;
    while (start < end && revision[start] == '0')
        ++start;
    std::string number = revision.substr(start, end - start);
    std::size_t i = number.size();
    while (i > 0 && number[i - 1] == '9')
        number[--i] = '0';
    if (i == 0)
        number.insert(number.begin(), '1');
    else
        ++number[i - 1];
    if (number.size() < revision.size())
        number.insert(0, revision, 0, revision.size() - number.size());
    return number;
}

std::string odometer_successor(const std::string& revision, const char* alphabet) {
    const char first = alphabet[0];
    const char last = alphabet[std::strlen(alphabet) - 1];
    std::string key = revision;
    // The characters behind k are all the alphabet's last: they turn into its first.
    std::size_t k = key.size();
    while (k > 0 && key[k - 1] == last)
        --k;
    if (k == 0) {
        key.assign(key.size() + 1, first);
        return key;
    }
    const char absorbing = key[k - 1];
    if (absorbing != '\0' && std::strchr(alphabet, absorbing) != nullptr) {
        std::string tail = key.substr(k - 1);
        str_increment(nullptr, tail.data(), alphabet);
        key.replace(k - 1, std::string::npos, tail);
    } else {
        key.replace(k - 1, std::string::npos, key.size() - k + 1, first);
    }
    return key;
}

} // namespace

bool revision_above(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return a.size() > b.size();
    std::string upperA = a;
    std::string upperB = b;
    base::ansi_upper(upperA);
    base::ansi_upper(upperB);
    return upperA > upperB;
}

char revision_range(const std::string& range) {
    const char c = range.empty() ? 'A' : range[0];
    return std::strchr("AaXx0", c) != nullptr && c != '\0' ? c : 'A';
}

const char* revision_default_start(char range) {
    switch (range) {
    case 'A':
        return "A";
    case 'a':
        return "a";
    default:
        return "1";
    }
}

std::string revision_successor(const std::string& revision, char range) {
    if (range == '0')
        return decimal_successor(revision);
    return odometer_successor(revision, alphabet_of(range));
}
