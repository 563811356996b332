#include "base/code_page_437.h"

#include "base/case_table.h"

#include <array>
#include <cstring>

namespace {

using Table = std::array<unsigned char, 256>;

// Codes below 128 are the same in both code pages; only the upper half differs.
constexpr Table make_table(const unsigned char (&upper)[128]) {
    Table table{};
    for (int i = 0; i < 128; ++i) {
        table[i] = static_cast<unsigned char>(i);
        table[i + 128] = upper[i];
    }
    return table;
}

// OEM characters without an ANSI counterpart (shades, blocks, Greek and mathematical signs).
constexpr unsigned char U = '_';
// Box drawing: corners, tees and crossings; horizontal pieces; vertical pieces (broken bar).
constexpr unsigned char X = '+';
constexpr unsigned char H = '-';
constexpr unsigned char V = 0xA6;

constexpr unsigned char kOemToAnsiUpper[128] = {
    // 0x80: C-cedilla u-uml e-acute a-circ a-uml a-grave a-ring c-cedilla
    //       e-circ e-uml e-grave i-uml i-circ i-grave A-uml A-ring
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    // 0x90: E-acute ae AE o-circ o-uml o-grave u-circ u-grave y-uml O-uml U-uml cent pound yen
    //       peseta florin
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, U, 0x83,
    // 0xA0: a-acute i-acute o-acute u-acute n-tilde N-tilde ordinals inverted-? reversed-not not
    //       1/2 1/4 inverted-! guillemets
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, U, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    // 0xB0: three shades, then box drawing
    U, U, U, V, X, X, X, X, X, X, V, X, X, X, X, X,
    // 0xC0: box drawing
    X, X, X, X, H, X, X, X, X, X, X, X, X, H, X, X,
    // 0xD0: box drawing, then blocks
    X, X, X, X, X, X, X, X, X, X, X, U, U, U, U, U,
    // 0xE0: Greek letters and signs; sharp s and micro sign have counterparts
    U, 0xDF, U, U, U, U, 0xB5, U, U, U, U, U, U, U, U, U,
    // 0xF0: identical-to plus-minus >= <= integral halves division approx degree bullet-operator
    //       middle-dot root superscript-n superscript-2 square no-break-space
    U, 0xB1, U, U, U, U, 0xF7, U, 0xB0, U, 0xB7, U, U, 0xB2, U, 0xA0};

// ANSI letters that code page 437 lacks become a blank, other signs without counterpart "_".
constexpr unsigned char B = ' ';

constexpr unsigned char kAnsiToOemUpper[128] = {
    // 0x80: euro - low-quote florin low-quotes ellipsis daggers circumflex per-mille S-caron
    //       angle-quote OE - Z-caron -
    U, U, U, 0x9F, U, U, U, U, U, U, B, U, B, U, B, U,
    // 0x90: - quotes bullet dashes tilde trademark s-caron angle-quote oe - z-caron Y-uml
    U, U, U, U, U, U, U, U, U, U, B, U, B, U, B, B,
    // 0xA0: no-break-space inverted-! cent pound currency yen broken-bar section diaeresis
    //       copyright ordinal-a guillemet not soft-hyphen registered macron
    0xFF, 0xAD, 0x9B, 0x9C, U, 0x9D, 0xB3, U, U, U, 0xA6, 0xAE, 0xAA, U, U, U,
    // 0xB0: degree plus-minus superscript-2 superscript-3 acute micro pilcrow middle-dot cedilla
    //       superscript-1 ordinal-o guillemet 1/4 1/2 3/4 inverted-?
    0xF8, 0xF1, 0xFD, U, U, 0xE6, U, 0xFA, U, U, 0xA7, 0xAF, 0xAC, 0xAB, U, 0xA8,
    // 0xC0: A-grave A-acute A-circ A-tilde A-uml A-ring AE C-cedilla E-grave E-acute E-circ
    //       E-uml I-grave I-acute I-circ I-uml
    B, B, B, B, 0x8E, 0x8F, 0x92, 0x80, B, 0x90, B, B, B, B, B, B,
    // 0xD0: Eth N-tilde O-grave O-acute O-circ O-tilde O-uml times O-slash U-grave U-acute
    //       U-circ U-uml Y-acute Thorn sharp-s
    B, 0xA5, B, B, B, B, 0x99, U, B, B, B, B, 0x9A, B, B, 0xE1,
    // 0xE0: a-grave a-acute a-circ a-tilde a-uml a-ring ae c-cedilla e-grave e-acute e-circ
    //       e-uml i-grave i-acute i-circ i-uml
    0x85, 0xA0, 0x83, B, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    // 0xF0: eth n-tilde o-grave o-acute o-circ o-tilde o-uml division o-slash u-grave u-acute
    //       u-circ u-uml y-acute thorn y-uml
    B, 0xA4, 0x95, 0xA2, 0x93, B, 0x94, 0xF6, B, 0x97, 0xA3, 0x96, 0x81, B, B, 0x98};

constexpr Table kOemToAnsi = make_table(kOemToAnsiUpper);
constexpr Table kAnsiToOem = make_table(kAnsiToOemUpper);

// The case tables: every code itself, but for the letters a-z and the three umlaut pairs.
constexpr Table make_case_table(bool upper) {
    Table table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(i);
    constexpr unsigned char kUmlauts[3][2] = {{0x84, 0x8E}, {0x94, 0x99}, {0x81, 0x9A}};
    for (int c = 'a'; c <= 'z'; ++c) {
        if (upper)
            table[c] = static_cast<unsigned char>(c - 32);
        else
            table[c - 32] = static_cast<unsigned char>(c);
    }
    for (const auto& pair : kUmlauts)
        table[pair[upper ? 0 : 1]] = pair[upper ? 1 : 0];
    return table;
}

constexpr Table kOemUpper = make_case_table(true);
constexpr Table kOemLower = make_case_table(false);

char through(const Table& table, char c) {
    return static_cast<char>(table[static_cast<unsigned char>(c)]);
}

void convert(const Table& table, char* text) {
    if (text == nullptr) {
        return;
    }
    for (; *text != '\0'; ++text) {
        *text = through(table, *text);
    }
}

constexpr int kBufferSize = 8192;

} // namespace

char oem2ansi_char(char c) {
    return through(kOemToAnsi, c);
}
char ansi2oem_char(char c) {
    return through(kAnsiToOem, c);
}

void oem2ansi(char* text) {
    convert(kOemToAnsi, text);
}
void ansi2oem(char* text) {
    convert(kAnsiToOem, text);
}

void oem_upper(char* text, std::size_t length) {
    case_through_table(text, length, kOemUpper.data(), true, true);
}
void oem_lower(char* text, std::size_t length) {
    case_through_table(text, length, kOemLower.data(), false, true);
}

char* oem2ansi_buf(const char* text, int n) {
    // One buffer per thread: sessions on other threads never overwrite a caller's result.
    thread_local char buffer[kBufferSize];
    const size_t limit = n < 0 || n > kBufferSize - 1 ? kBufferSize - 1 : static_cast<size_t>(n);
    const size_t len = text != nullptr ? strnlen(text, limit) : 0;
    for (size_t i = 0; i < len; ++i) {
        buffer[i] = through(kOemToAnsi, text[i]);
    }
    buffer[len] = '\0';
    return buffer;
}
