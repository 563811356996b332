// "___ReturnString": the text result of a called function.
#include "functions/builtins/string_function_func.h"

#include "base/auto_char_ptr.h"
#include "base/heap_text.h"
#include "functions/builtins/return_string_call.h"
#include "interfaces/session.h"
#include "script/format_letters.h"

int CStringFunction_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    const CAutoCharPtr substituted(heap_text_failure_as_none(Substitute(context, argument)));
    // The previous value is overwritten even when the substitution fails, which leaves an empty
    // string.
    m_returnString = substituted.text();
    return 0;
}

char* CStringFunction_PubFunc::ExecuteStr(VTL_DB_WD* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    const builtins::ReturnStringCall call = builtins::ParseReturnStringCall(text);
    if (call.form == builtins::ReturnStringCall::Form::None)
        return nullptr;
    // Only this form runs a function; the other one reads what an earlier Execute stored. Clearing
    // first keeps a function that sets no text from handing back the result of an earlier call.
    if (call.form == builtins::ReturnStringCall::Form::Call) {
        m_returnString.clear();
        if (ISession* session = GetUser())
            session->DispatchFunction(context, call.function.c_str(), call.argument.c_str(),
                                      call.text.c_str());
    }
    // The length is reported before the test for an empty text, because null with a length tells
    // the caller to drop the call.
    if (consumed != nullptr)
        *consumed = call.consumed;
    if (m_returnString.empty())
        return nullptr;
    // The format is applied to a copy, so the stored string can be read again with another format.
    std::string value = m_returnString;
    if (!call.format.empty())
        fmt_apply(value, call.format.c_str());
    return str_dup(value.c_str());
}
