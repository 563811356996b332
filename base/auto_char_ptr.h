#pragma once
// CAutoCharPtr: the scoped owner of one heap text (base/heap_text.h), which it frees with str_free
// on every way out of its scope. Moves hand the text on; copies are not allowed.

class CAutoCharPtr {
public:
    // Takes the text (null: none).
    explicit CAutoCharPtr(char* text = nullptr) : m_text(text) {}
    ~CAutoCharPtr();
    CAutoCharPtr(CAutoCharPtr&& other) noexcept : m_text(other.release()) {}
    CAutoCharPtr& operator=(CAutoCharPtr&& other) noexcept;
    CAutoCharPtr(const CAutoCharPtr&) = delete;
    CAutoCharPtr& operator=(const CAutoCharPtr&) = delete;

    // The text, or null; still owned.
    char* get() const { return m_text; }
    // The text, or "" when there is none.
    const char* text() const { return m_text != nullptr ? m_text : ""; }
    // Frees the text held and takes the new one.
    void reset(char* text = nullptr);
    // Hands the text to the caller, who frees it.
    char* release();

private:
    char* m_text;
};
