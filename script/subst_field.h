#pragma once
// subst_Field: the keyword function of the session's normal list for a record and its
// surroundings: "KeyGen" (a new key of the folder), "FILETYPE:", "subst:" (a session variable,
// substituted again), "Tx:" (text ids), "==" and "=" (expressions), "FileNameGen" (a new file
// name), the status keywords "StatusNext", "status", "StatusNextUID", "StatusUID", and "ETYPE"
// (the entity type and its symbols). It answers only in a working-data context. Its "Tx:" guard
// and the stack of "subst:" variables belong to the function, that is to the session's list, and
// are not guarded against other threads. Errors go to the error log, never out of the function.

#include "script/subst_func.h"

#include <string>
#include <vector>

class subst_Field : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstField"; }

    // What the keyword calls keep while they run: 1 while a "Tx:" call is being resolved, and
    // the "subst:" variables whose values are being substituted, the innermost last.
    struct State {
        int textIdCalls = 0;
        std::vector<std::string> variables;
    };

private:
    State m_state;
};
