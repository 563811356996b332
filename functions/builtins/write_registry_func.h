#pragma once
// "___WriteRegistry" (argument, substituted: root, key path, value name, value): writes one value
// of an existing key of the registry store, as text or, where the value is a 32-bit number, as
// the text's decimal value. 0 written; -1 no tagged context, an empty word or a root other than
// HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT and HKEY_CURRENT_USER; -2 no such key (nothing is made)
// or a value of another type; -3 the value cannot be read or written. Messages under 1234.

#include "functions/framework/public_func_vtl.h"

class CWriteRegistry_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
