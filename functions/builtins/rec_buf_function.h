#pragma once
// CRecBufFunction, the server's own IRecBufFunction: a selection's EnumSelection hands it each
// record in turn; it makes the record the current record of its working-data context, calls its
// function there through the session's dispatch (whatever the function answers) and gives back
// the session's break flag as the stop value. The reference count is atomic; one enumeration
// calls it on its own thread. The context is the caller's and must outlive the object.

#include "base/calls_answer.h"
#include "interfaces/rec_buf_function_interface.h"
#include "platform/com/com_object.h"

#include <optional>
#include <string>

struct VTL_DB_WD;

class CRecBufFunction : public platform::com::ComObject<CRecBufFunction, IRecBufFunction> {
public:
    // A new object with a reference count of 0 in *out, holding the context and copies of the
    // function name, the argument and the text (a null text stays null), its stop value 0:
    // S_OK; E_POINTER for a null out pointer; E_OUTOFMEMORY (out null) when it cannot be made.
    static HRESULT Create(VTL_DB_WD* context, const char* function, const char* argument,
                          const char* text, CRecBufFunction** out);

    // Always S_OK; the stop value goes to pStop when it is not null.
    HRESULT Execute(IRecordBuffer* pRecord, LONG* pStop) override;
    // The stop value of the last record: 1 when a break was asked for, else 0.
    LONG GetStop() const { return m_stop; }
    // The first non-zero answer of the function over the records so far (-1 for a call that
    // threw, logged); 0 when every call answered 0.
    int GetAnswer() const { return m_answer.Answer(); }

private:
    CRecBufFunction(VTL_DB_WD* context, const char* function, const char* argument,
                    const char* text);

    VTL_DB_WD* m_context;
    std::string m_function;
    std::optional<std::string> m_argument;
    std::optional<std::string> m_text;
    LONG m_stop = 0;
    CallsAnswer m_answer;
};
