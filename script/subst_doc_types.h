#pragma once
// ISubstDocTypes: what the substitution functions ask of the session's document-type definitions:
// the value of a "DTY" form for a record. The document-type definitions implement it; used on the
// session's thread.

#include <optional>
#include <string>

struct VTL_DB_WD;

class ISubstDocTypes {
public:
    // The value of the form at the start of text (at its "(" or at its keyword) for the context;
    // none when the text is no such form. consumed (may be null) is set to the number of
    // characters the form covers.
    virtual std::optional<std::string> Substitute(VTL_DB_WD* context, const char* text,
                                                  int* consumed) = 0;

protected:
    ~ISubstDocTypes() = default;
};
