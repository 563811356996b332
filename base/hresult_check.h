#pragma once
// HResultCheck: every HRESULT assigned to it that is negative (a failure) is thrown as a `long`
// holding that HRESULT, so a COM method's main path ends at the first failing call.

#include "platform/com/hresult.h"

class HResultCheck {
public:
    HResultCheck& operator=(HRESULT hr) {
        m_hr = hr;
        ThrowIfFailed();
        return *this;
    }
    void ThrowIfFailed() const {
        if (FAILED(m_hr))
            throw static_cast<long>(m_hr);
    }

private:
    HRESULT m_hr = S_OK;
};
