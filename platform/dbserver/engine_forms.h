#pragma once
// The forms of the engine's own language that a client's statement text may write and neither
// server has, so that the engine would take them with its own meaning: its operators and
// literals, its keywords and its statement forms. What they answer is said beside each form in
// the table of refused forms (served_forms.h). Pure; any thread.

#include "platform/dbserver/expression_types.h"

#include <string_view>

namespace platform::dbserver {

class StatementItems;

// The engine's form that the item at i begins, as its refusal names it ("<<", "INSERT OR",
// "IS DISTINCT FROM"), or empty when it begins none. first is the first item of the statement
// that holds i.
std::string_view EngineFormAt(const StatementItems& items, size_t i, size_t first,
                              NumberDialect dialect);

// Refuses, with the server's error, a CAST at item i (the word CAST before its parenthesis)
// whose target is a type name the server does not have, such as the engine's TEXT, BLOB or
// BOOLEAN: the engine would take it with its own meaning. Throws ServerError.
void RefuseEngineCastType(const StatementItems& items, size_t i, NumberDialect dialect);

} // namespace platform::dbserver
