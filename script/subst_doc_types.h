#pragma once
// ISubstDocTypes: what the script layer asks of the session's document-type definitions: the
// value of a "DTY" form for a record, and whether a document file of a record exists. The
// document-type definitions implement it; used on the session's thread.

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
    // Document file n of the context's record, whose document type is fileType: 0 when it
    // exists, 1 when it does not, -1 without a tagged context or for a link name that substitutes
    // to a blank text.
    virtual int CheckDocExists(VTL_DB_WD* context, const char* fileType, int n) = 0;

protected:
    ~ISubstDocTypes() = default;
};
