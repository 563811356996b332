// The callback object of the per-record enumerations.
#include "functions/builtins/rec_buf_function.h"

#include "base/error_log.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

#include <new>

namespace {

// Keeps null apart from an empty text, so that Text can hand the function the same null the
// creator was given.
std::optional<std::string> Copy(const char* text) {
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

const char* Text(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
}

} // namespace

CRecBufFunction::CRecBufFunction(VTL_DB_WD* context, const char* function, const char* argument,
                                 const char* text)
    : m_context(context), m_function(function != nullptr ? function : ""),
      m_argument(Copy(argument)), m_text(Copy(text)) {}

HRESULT CRecBufFunction::Create(VTL_DB_WD* context, const char* function, const char* argument,
                                const char* text, CRecBufFunction** out) {
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    // Also covers the string copies in the constructor; *out is assigned only after it has
    // finished, so it stays null on failure.
    try {
        *out = new CRecBufFunction(context, function, argument, text);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CRecBufFunction::Execute(IRecordBuffer* pRecord, LONG* pStop) {
    try {
        // Without a context or session the record is passed over: no answer is added and the stop
        // value stays as it was.
        ISession* session = m_context != nullptr ? m_context->getCU() : nullptr;
        if (session != nullptr) {
            m_context->setIRecordBuffer(pRecord);
            // Clears the element, so that the function does not start with one set during the
            // preceding record.
            m_context->SetActElement(nullptr);
            m_answer.Add(session->DispatchFunction(m_context, m_function.c_str(), Text(m_argument),
                                                   Text(m_text)));
            // Read after the dispatch, because the function itself may ask for the break.
            m_stop = session->GetBreakEnum();
        }
    } catch (...) {
        // Nothing thrown leaves this interface method. The failure shows only in the answer: if
        // the dispatch threw, m_stop keeps the preceding record's value, so the enumeration is not
        // stopped by it.
        errplog(3689, "Unhandled Exception in CRecBufFunction::Execute");
        m_answer.Add(-1);
    }
    if (pStop != nullptr)
        *pStop = m_stop;
    return S_OK;
}
