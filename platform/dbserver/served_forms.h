#pragma once
// The language each personality serves, one row per form: a statement form, a clause, an operator
// by its operands' type families, or a conversion by its source and target families, each with
// the type of its result and its server's rule in short. What no row names is not served: the
// database actions a client's translated text asks for are checked against the statement rows
// and the engine functions the translations call (served_actions.h); operators and conversions
// are typed by comparison_types.h and expression_types.h, which refuse an operand whose type no
// rule decides. The forms refused on purpose are listed beside, with what they answer; the
// README's list of what the personalities do not serve says the same. Pure; any thread.

#include "platform/dbserver/expression_types.h"
#include "platform/dbserver/server_error.h"

#include <span>
#include <string_view>

namespace platform::dbserver {

class StatementItems;

enum class FormClass { Statement, Clause, Operator, Conversion };

// The type families of operands and of a conversion's source and target, as bits of a set. The
// number family holds the exact and the approximate types (MS SQL's money and bit among them), the
// time family MS SQL's datetime and smalldatetime and Oracle's DATE. A ? marker is of the family of
// the value bound to it (an integer or a double a number, a text a text). NULL, and a marker bound
// to NULL, has no family: it takes the other operand's, as the servers type it, so it needs no
// row.
enum OperandFamily : unsigned {
    kNumberFamily = 1,
    kTextFamily = 2,
    kTimeFamily = 4,
    kBinaryFamily = 8,
};

// The personalities a row is of.
enum FormDialects : unsigned { kMSSqlForm = 1, kOracleForm = 2, kBothForms = 3 };

struct ServedForm {
    FormClass form_class;
    std::string_view form; // as written: "INSERT ... VALUES", "number + number"
    unsigned dialects;     // FormDialects
    std::string_view result;
    std::string_view rule;
    // The database action (an authorizer action code) that runs the statement form; 0 for a row
    // that asks for none of its own.
    int action;
    // Of an operator row the operators it serves ("+ - * /"), of a conversion row the calls that
    // convert ("CAST CONVERT TO_NUMBER", "write" for a value written into a column), separated by
    // blanks; empty for the other rows and the operators typed by another row (IN, BETWEEN).
    std::string_view operators = {};
    // The families (OperandFamily bits) of the left and the right operand (left 0: a sign), or of
    // the source and the target. Where both are one set, the two are of one family of it.
    unsigned left = 0;
    unsigned right = 0;
    // Whether the row serves its operands in either order.
    bool either_order = false;
    // The first major version of the server that serves the form (10 for a reported "10.00.1600");
    // 0: every version.
    int since = 0;
    // The keywords the form is written with ("ORDER BY ASC DESC"), separated by blanks: a keyword
    // of the engine's that a client's text writes must be named by a row of its personality here
    // or among the operators (clause_words.h).
    std::string_view words = {};
};

struct RefusedForm {
    std::string_view form; // as the refusal names it
    unsigned dialects;     // FormDialects
    std::string_view answer;
};

std::span<const ServedForm> ServedForms();
std::span<const RefusedForm> RefusedForms();
bool IsOfDialect(unsigned dialects, NumberDialect dialect);
// The statement row of the dialect that the database action runs; nullptr when none serves it.
const ServedForm* StatementOfAction(NumberDialect dialect, int action);
// The operator row of the dialect that serves op (as written, case ignored) between operands of
// the families left and right (one family each; left 0 for a sign); nullptr for none.
const ServedForm* OperatorRow(NumberDialect dialect, std::string_view op, unsigned left,
                              unsigned right);
// The conversion row of the dialect that serves the call (CAST, CONVERT, TO_NUMBER, ..., or
// "write") from the family source to the family target; nullptr for none.
const ServedForm* ConversionRow(NumberDialect dialect, std::string_view call, unsigned source,
                                unsigned target);
// The refusal of op between operands of the families left and right that no row serves: the
// server's own error where the server refuses the pair (MS SQL 8117, 402; ORA-00932, ORA-00975,
// ORA-00911), else "not served by this personality: <op> of <family> and <family>". The type
// names are those the server's message names (MS SQL "varchar", "int", "datetime").
ServerError OperatorRefusal(NumberDialect dialect, std::string_view op, unsigned left,
                            std::string_view left_type, unsigned right,
                            std::string_view right_type);
// The refusal of a conversion no row serves: MS SQL 257 for a datetime written into a number,
// else "not served by this personality: <call> of <family> to <family>".
ServerError ConversionRefusal(NumberDialect dialect, std::string_view call, unsigned source,
                              std::string_view source_type, unsigned target,
                              std::string_view target_type);

// Refuses ("not served by this personality: <form>") a client's statement text that writes a form
// of the engine's own that the translations would pass on with the engine's meaning: the
// operators, literals, keywords and statement forms of engine_forms.h (MS SQL's || with the
// server's syntax error, a CAST to a type the server lacks with the server's error), and a call
// of a function the translations call themselves that the dialect's table does not name
// ("function <name>"; the database's check lets such a call through, as it cannot tell it from a
// translation's); COLLATE outside a column's definition; a keyword of the engine's that no row of
// the dialect serves where it stands (clause_words.h). Throws ServerError.
void RefuseEngineForms(const StatementItems& items, NumberDialect dialect);

// The major version of a reported server version: 9 for "09.00.0000"; 0 when it begins with no
// number.
int MajorVersion(std::string_view version);
// Refuses, with the server's own error, a form that the server of the dialect and major version
// does not take although the engine would: INSERT ... VALUES of several rows (MS SQL before
// version 10: "Incorrect syntax near ','.", 102; Oracle: ORA-00933). Throws ServerError.
void RefuseFormsOfOtherVersions(const StatementItems& items, NumberDialect dialect,
                                int major_version);

// Whether a row of the dialect names the keyword (case ignored) among its words or operators.
bool IsServedWord(NumberDialect dialect, std::string_view word);

// Whether a translation of the dialect calls the engine's function of that name itself (case
// ignored), beside the functions of the dialect's table (expression_types.h).
bool IsTranslationFunction(NumberDialect dialect, std::string_view name);
// Whether the function of that name is one the translations call that the dialect's table does
// not serve: a client's text may not call it.
bool IsEngineOnlyFunction(NumberDialect dialect, std::string_view name);
// The engine's functions the translations call under their own names, beside the module's own
// (vtl_) and the engine's (sqlite_), which begin so.
std::span<const std::string_view> TranslationFunctions();

} // namespace platform::dbserver
