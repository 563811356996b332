#include "base/auto_char_ptr.h"

#include "base/heap_text.h"

CAutoCharPtr::~CAutoCharPtr() {
    str_free(&m_text);
}

CAutoCharPtr& CAutoCharPtr::operator=(CAutoCharPtr&& other) noexcept {
    if (this != &other)
        reset(other.release());
    return *this;
}

void CAutoCharPtr::reset(char* text) {
    if (text != m_text)
        str_free(&m_text);
    m_text = text;
}

char* CAutoCharPtr::release() {
    char* text = m_text;
    m_text = nullptr;
    return text;
}
