#pragma once
// "___ChangePassWord" (argument "__USER__" or "__DB__", leading blanks skipped, compared on 8 or 6
// characters without regard to case): has the client change the user's or the database user's
// password in its own dialog ("ChangeUserPW", "ChangeDBPW"); the server never sees a password.
// Before a database password change the password file named in the ini file must be writable,
// and while other clients are connected the user is warned and may cancel. The client's result;
// -1 an empty or other argument (3781, 3782); -2 no password file or one that cannot be written
// (3780 and a message); -3 the user cancelled.

#include "functions/framework/public_func_vtl.h"

class CChangePW_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
