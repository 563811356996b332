#pragma once
// CVarBool: a VARIANT_BOOL made from a bool, -1 for true and 0 for false, for the VARIANT_BOOL
// arguments of the client's callback and other interfaces.

#include "platform/com/variant.h"

class CVarBool {
public:
    explicit CVarBool(bool value) : m_value(value ? VARIANT_TRUE : VARIANT_FALSE) {}
    operator VARIANT_BOOL() const { return m_value; }

private:
    VARIANT_BOOL m_value;
};
