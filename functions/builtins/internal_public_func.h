#pragma once
// CInternalPublicFunc, the session's table of built-in public functions: made with the session
// (its owner), it registers every built-in function under its name and flags, and deletes them
// with itself. Used through the CPublicFuncList operations on the session's calling thread; the
// rooms below the built-ins hold it as that list.

#include "functions/framework/public_func_list.h"

class CInternalPublicFunc : public CPublicFuncList {
public:
    explicit CInternalPublicFunc(ISession* session);
    ~CInternalPublicFunc() override;
};
