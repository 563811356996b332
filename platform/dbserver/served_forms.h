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

#include <span>
#include <string_view>

namespace platform::dbserver {

class StatementItems;

enum class FormClass { Statement, Clause, Operator, Conversion };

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
// Refuses ("not served by this personality: <form>") a client's statement text that writes a form
// of the engine's own that the translations would pass on with the engine's meaning: the
// operators, literals, keywords and statement forms of engine_forms.h (MS SQL's || with the
// server's syntax error, a CAST to a type the server lacks with the server's error), and a call
// of a function the translations call themselves that the dialect's table does not name
// ("function <name>"; the database's check lets such a call through, as it cannot tell it from a
// translation's). Throws ServerError.
void RefuseEngineForms(const StatementItems& items, NumberDialect dialect);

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
