#include "base/ansi_case.h"

#include "base/case_table.h"

namespace base {
namespace {

struct CaseTables {
    unsigned char upper[256];
    unsigned char lower[256];

    CaseTables() {
        for (int c = 0; c < 256; ++c)
            upper[c] = lower[c] = static_cast<unsigned char>(c);
        const auto pair = [this](int big, int small) {
            upper[small] = static_cast<unsigned char>(big);
            lower[big] = static_cast<unsigned char>(small);
        };
        for (int c = 'A'; c <= 'Z'; ++c)
            pair(c, c + 32);
        for (int c = 0xC0; c <= 0xDE; ++c)
            if (c != 0xD7) // the multiplication sign has no case
                pair(c, c + 32);
        pair(0x8A, 0x9A); // S caron
        pair(0x8C, 0x9C); // OE
        pair(0x8E, 0x9E); // Z caron
        pair(0x9F, 0xFF); // Y diaeresis
    }
};

const CaseTables kTables;

} // namespace

void ansi_upper(char* text, std::size_t length) {
    case_through_table(text, length, kTables.upper, true, false);
}

void ansi_lower(char* text, std::size_t length) {
    case_through_table(text, length, kTables.lower, false, false);
}

void ansi_upper(std::string& text) {
    ansi_upper(text.data(), text.size());
}

void ansi_lower(std::string& text) {
    ansi_lower(text.data(), text.size());
}

} // namespace base
