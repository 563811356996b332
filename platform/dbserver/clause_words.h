#pragma once
// The keywords of the engine's language that a client's statement text may write: each one that
// stands where the engine reads a keyword must be named by a row of the personality's table
// (served_forms.h), and where a row serves it only in some places (VALUES of an INSERT), it must
// stand there. The rest would be taken by the engine with its own meaning; they are refused with
// the server's syntax error where it is certain, else "not served by this personality: <word>".
// Names stay names: a word before or after a dot, an alias after AS, a function's name before its
// parenthesis (the database checks the functions), and the few engine keywords the module's own
// tables and settings use as names, outside the places where the engine reads them as keywords.
// Pure; any thread.

#include "platform/dbserver/expression_types.h"

#include <string_view>

namespace platform::dbserver {

class StatementItems;

// Whether the word is a keyword of the engine's language (case ignored).
bool IsEngineKeyword(std::string_view word);

// Refuses the first keyword of the engine's in the text that no row of the dialect serves where
// it stands, as said above. Throws ServerError.
void RefuseUnservedWords(const StatementItems& items, NumberDialect dialect);

} // namespace platform::dbserver
