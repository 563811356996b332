/*
 * Turns an error code of the expression language into its message through a single switch. The
 * texts are string literals that live for the whole run, so callers hold plain pointers and must
 * not free or change them, and nothing is stored between calls.
 */
#include "script/expr_error.h"

using namespace script;

// The German texts keep their original bytes: ü is 0x81 (code page 850) in some and the Latin-1
// ü and ä (0xFC, 0xE4) in others.
const char* expr_errtext(int code) {
    switch (code) {
    // Success gives an empty text rather than null, so the result can be printed without a check.
    case kExprOk:
        return "";
    case kExprOutOfMemory:
        return "Out of Memory";
    case kExprUnexpectedToken:
        return "unknown or unexpected Token";
    case kExprMissingClose:
        return "unexpected End Of Function or unexpected \")\" expected or unexpected end of file";
    case kExprInvalidArgument:
        // The escape ends at the l, which is no hex digit; a digit or a letter from a to f right
        // after it would be read as part of the escape.
        return "ung\x81ltiges Argument";
    case kExprWrongOperator:
        return "falscher Operator-Code f\x81r diese Routine";
    case kExprUnknownFunction:
        return "Funktion unbekannt";
    case kExprArgumentCount:
        return "falsche Anzahl Argumente";
    case kExprArgument1:
        return "arg1 ung\x81ltig";
    case kExprArgument2:
        return "arg2 ung\x81ltig";
    case kExprArgument3:
        return "arg3 ung\x81ltig";
    case kExprDivisionByZero:
        return "Division durch 0 oder Modulo 0";
    case kExprUnexpectedParenthesis:
        return "unerwartetes \"(\" oder \")\" ";
    case kExprOperandAfterClose:
        return "Nach ')' darf kein Buchstabe, keine Ziffer und kein String kommen.";
    case kExprMissingQuote:
        return "Fehlendes '\"' oder unerwartetes Dateiende";
    case kExprBooleanArithmetic:
        return "Arithmetische Operatoren d\xfcrfen nicht auf logische Werte angewandt werden.";
    case kExprBooleanComparison:
        return "unerlaubter Vergleich zwischen numerischen und logischen Werten";
    case kExprUnregisteredVariable:
        return "Der Term enth\xe4lt eine nicht registrierte Variable.";
    case kExprUnexpectedComma:
        return "Komma an unerwarteter Stelle. ( Zahlen d\xfcrfen nur Dezimalpunkte, keine Kommas "
               "enthalten.)";
    case kExprUnexpectedEnd:
        return "unerwartetes Ende des Terms oder eines Funktionsargumentes";
    case kExprUnexpectedOperand:
        return "Ziffer oder \" oder Buchstabe an einer unerwarteten Stelle";
    case kExprInvalidTime:
        return "invalid time_t value";
    // Also reached by the -1 that expr_evalnode gives for a missing state or node.
    default:
        return "unknown Error";
    }
}
