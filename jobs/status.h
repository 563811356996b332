#pragma once
// STATUS: the session's status front, made with the session and kept for its life; it answers
// the status questions of the substitutions. Its table of status definitions is empty: no key
// names a status. Used on the session's thread.

#include "script/subst_status.h"

class STATUS : public ISubstStatus {
public:
    STATUS() = default;
    virtual ~STATUS() = default;
    STATUS(const STATUS&) = delete;
    STATUS& operator=(const STATUS&) = delete;

    // The display name of the status whose key begins the text; null when none matches.
    const char* GetStatusNameByKey(const char* key) override;
};
