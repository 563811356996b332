#pragma once
// The registry functions of the session's normal list: "(HKCU KEYPATH [VALUENAME [:FORMAT]])"
// reads a string value below HKEY_CURRENT_USER, "HCLS" below HKEY_CLASSES_ROOT and "HLOM" below
// HKEY_LOCAL_MACHINE (the 64-bit view first, then the default view). The key path may hold calls
// and references; without a value name the key's default value is read. A missing key or value
// inserts nothing; a value of another type inserts nothing and is logged (4719). Keep nothing
// between calls.

#include "script/subst_func.h"

class subst_HKCU : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstHKCU"; }
};

class subst_HKCR : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstHKCR"; }
};

class subst_HKLM : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstHKLM"; }
};
