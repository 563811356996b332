#pragma once
// One call of subst_Field as its keyword actions see it, and the actions that live in files of
// their own. Used by subst_Field's files only.

#include "script/subst_field.h"

#include <optional>
#include <string>

class SubstFuncList;
struct ISession;
struct VTL_DB_WD;

struct FieldCall {
    subst_Field::State& state;
    SubstFuncList* list; // the function's own list, or null
    ISession* session;   // the session of that list, or null
    VTL_DB_WD* wd;       // the working-data context; never null
    const char* keyword; // where the keyword stands in the text
    const char* after;   // right behind the keyword
    const char* close;   // the call's closing parenthesis; null for a call without parentheses
    // The format letters the action names for its text result; empty for none.
    std::string format;

    // The text from p (inside the call) up to the closing parenthesis, or to the end without one.
    std::string textTo(const char* p) const;
    // The text substituted through the own list with the context; none when that produces
    // nothing or there is no list.
    std::optional<std::string> substitute(const std::string& text) const;
};

// "subst:", "Tx:", "==" and "=" (parameter 1 for the variable relations of "=").
SubstResult field_variable(FieldCall& call, int);
SubstResult field_text_ids(FieldCall& call, int);
SubstResult field_expression(FieldCall& call, int relations);

// "FileNameGen".
SubstResult field_file_name(FieldCall& call, int);

// "StatusNext", "status", "StatusNextUID", "StatusUID".
SubstResult field_status_next(FieldCall& call, int);
SubstResult field_status(FieldCall& call, int);
SubstResult field_status_next_ids(FieldCall& call, int);
SubstResult field_status_transition(FieldCall& call, int);
