#pragma once
// CDTY_VTL: the session's document-type definitions as the substitutions ask them: the value of a
// "DTY" form for a record. The document-type store is not built yet, so no text is such a form.
// Used on the session's thread.

#include "script/subst_doc_types.h"

class CDTY_VTL : public ISubstDocTypes {
public:
    CDTY_VTL() = default;
    virtual ~CDTY_VTL() = default;
    CDTY_VTL(const CDTY_VTL&) = delete;
    CDTY_VTL& operator=(const CDTY_VTL&) = delete;

    std::optional<std::string> Substitute(VTL_DB_WD* context, const char* text,
                                          int* consumed) override;
};
