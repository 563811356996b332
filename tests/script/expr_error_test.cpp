/*
 * Runs expr_errtext over a table of codes and compares each result with the exact bytes expected.
 * Besides the codes that have a text of their own, the table holds numbers from the gaps and edges
 * around them, such as 1053 and 1073, which must give the fallback text and not a neighbour's.
 */
#include "script/expr_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The texts are compared byte for byte, with their 8-bit letters written out.
TEST(ExprError, MessageTexts) {
    struct Case {
        int code;
        std::string text;
    };
    // One table needs two encodings: 1050, 1051 and 1055 to 1057 carry the letter as 0x81, while
    // 1065 and 1069 carry it as 0xfc. Bringing the texts to a single encoding would make rows
    // fail.
    const std::string cp850ue = "\x81";
    const std::string latin1ue = "\xfc";
    const std::string latin1ae = "\xe4";
    const Case kCases[] = {
        {0, ""},
        {1000, "Out of Memory"},
        {1020, "unknown or unexpected Token"},
        {1042, "unexpected End Of Function or unexpected \")\" expected or unexpected end of file"},
        {1050, "ung" + cp850ue + "ltiges Argument"},
        {1051, "falscher Operator-Code f" + cp850ue + "r diese Routine"},
        {1052, "Funktion unbekannt"},
        {1054, "falsche Anzahl Argumente"},
        {1055, "arg1 ung" + cp850ue + "ltig"},
        {1056, "arg2 ung" + cp850ue + "ltig"},
        {1057, "arg3 ung" + cp850ue + "ltig"},
        {1058, "Division durch 0 oder Modulo 0"},
        {1059, "unerwartetes \"(\" oder \")\" "},
        {1060, "Nach ')' darf kein Buchstabe, keine Ziffer und kein String kommen."},
        {1063, "Fehlendes '\"' oder unerwartetes Dateiende"},
        {1065, "Arithmetische Operatoren d" + latin1ue +
                   "rfen nicht auf logische Werte angewandt werden."},
        {1066, "unerlaubter Vergleich zwischen numerischen und logischen Werten"},
        {1068, "Der Term enth" + latin1ae + "lt eine nicht registrierte Variable."},
        {1069, "Komma an unerwarteter Stelle. ( Zahlen d" + latin1ue +
                   "rfen nur Dezimalpunkte, keine Kommas enthalten.)"},
        {1070, "unerwartetes Ende des Terms oder eines Funktionsargumentes"},
        {1071, "Ziffer oder \" oder Buchstabe an einer unerwarteten Stelle"},
        {1072, "invalid time_t value"},
        {1, "unknown Error"},
        {-1, "unknown Error"},
        {1001, "unknown Error"},
        {1053, "unknown Error"},
        {1061, "unknown Error"},
        {1073, "unknown Error"},
    };
    // The streamed code tells apart the six rows that share the fallback text.
    for (const Case& c : kCases)
        EXPECT_EQ(std::string(expr_errtext(c.code)), c.text) << c.code;
}

} // namespace
