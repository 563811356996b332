#pragma once
// ISubstNamedSelections: what the substitution functions ask of the session's named selections
// (selections kept under names, without regard to case, for the session's life). Implemented by
// the session's registry of named selections; used on the session's thread.

class ISubstNamedSelections {
public:
    // The number of records of the named selection; 0 when there is none of that name.
    virtual long GetCount(const char* name) = 0;
    // A new heap text (str_free): the text substituted in the context of the named selection's
    // first record, or of its folder when it has no record; null when there is no selection of
    // that name or nothing can be substituted.
    virtual char* Selection_Info(const char* name, const char* text) = 0;

protected:
    ~ISubstNamedSelections() = default;
};
