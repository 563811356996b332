#pragma once
// ISubstStatus: what the substitution functions ask of the session's status definitions. The
// session's status front implements it; used on the session's thread. Texts handed out belong to
// the status definitions and stay valid for the session's life.

class ISubstStatus {
public:
    // The display name of the status whose key begins the text; null when no status matches.
    virtual const char* GetStatusNameByKey(const char* key) = 0;

protected:
    ~ISubstStatus() = default;
};
