#pragma once
// The error codes of the expression language (compiler, evaluator and built-in functions) and
// their message texts: 8-bit constant texts, part of the system's vocabulary. Any thread.

namespace script {

enum ExprError : int {
    kExprOk = 0,
    kExprOutOfMemory = 1000, // also: nesting deeper than the compiler takes
    kExprUnexpectedToken = 1020,
    kExprMissingClose = 1042,
    kExprInvalidArgument = 1050,
    kExprWrongOperator = 1051,
    kExprUnknownFunction = 1052,
    kExprArgumentCount = 1054,
    kExprArgument1 = 1055,
    kExprArgument2 = 1056,
    kExprArgument3 = 1057,
    kExprDivisionByZero = 1058,
    kExprUnexpectedParenthesis = 1059,
    kExprOperandAfterClose = 1060,
    kExprMissingQuote = 1063,
    kExprBooleanArithmetic = 1065,
    kExprBooleanComparison = 1066,
    kExprUnregisteredVariable = 1068,
    kExprUnexpectedComma = 1069,
    kExprUnexpectedEnd = 1070,
    kExprUnexpectedOperand = 1071,
    kExprInvalidTime = 1072,
};

} // namespace script

// The message of an error code: the empty text for 0, "unknown Error" for a code without one.
const char* expr_errtext(int code);
