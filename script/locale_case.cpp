#include "script/locale_case.h"

#include <cctype>

void str_toupper(std::string& text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
