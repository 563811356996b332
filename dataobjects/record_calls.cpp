// The record's calls of the system's functions by name, with the record as the current record of
// the call: CallFunction hands back the function's number, CallStrFunction the text that the
// function left with "___ReturnString".
#include "dataobjects/record_buffer.h"

#include "base/error_log.h"
#include "dataobjects/script_call_text.h"
#include "dataobjects/vantrel_folder.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "script/vtl_db_wd.h"

#include <optional>
#include <string>

namespace {

using dataobjects::AnsiOrNull;
using dataobjects::TextOrNull;

// The built-in function that sets (with an empty argument: empties) the session's return string,
// and the substitution that reads it back.
constexpr const char16_t* kReturnStringFunction = u"___ReturnString";
constexpr const char16_t* kReturnStringText = u"#(___Returnstring)";

std::string LogText(BSTR text) {
    return text != nullptr ? platform::com::BstrToAnsi(text) : std::string();
}

} // namespace

HRESULT CRecordBuffer::CallFunction(BSTR FuncName, BSTR Arg, BSTR Text, LONG* ret) {
    if (ret == nullptr)
        return E_POINTER;
    ISession* session = Session();
    if (FolderObject() == nullptr || session == nullptr)
        return E_UNEXPECTED;
    try {
        VTL_DB_WD context;
        context.setCU(session);
        context.setIRecordBuffer(this);
        context.setIFolder(m_folder);
        CComBSTR entityType;
        get_EntityType(&entityType);
        context.setRootEntity(platform::com::BstrToAnsi(entityType).c_str());
        const std::optional<std::string> name = AnsiOrNull(FuncName);
        const std::optional<std::string> argument = AnsiOrNull(Arg);
        const std::optional<std::string> text = AnsiOrNull(Text);
        *ret = session->DispatchFunction(&context, TextOrNull(name), TextOrNull(argument),
                                         TextOrNull(text));
        return S_OK;
    } catch (...) {
        errplog(2056, "Unhandled Exception in CRecordBuffer::CallFunction");
        return E_FAIL;
    }
}

HRESULT CRecordBuffer::CallStrFunction(BSTR FuncName, BSTR Arg, BSTR Text, BSTR* ret) {
    if (ret == nullptr)
        return E_POINTER;
    *ret = nullptr;
    if (FolderObject() == nullptr)
        return E_UNEXPECTED;
    LONG ignored = 0;
    // The string result of an earlier call must not show through.
    CComBSTR returnString(kReturnStringFunction);
    CComBSTR none(u"");
    HRESULT result = CallFunction(returnString, none, none, &ignored);
    if (result != S_OK) {
        errplog(2053, "CRecordBuffer::CallStrFunction(): unknown function: %s",
                LogText(returnString).c_str());
        return result;
    }
    result = CallFunction(FuncName, Arg, Text, &ignored);
    if (result != S_OK) {
        errplog(2054, "CRecordBuffer::CallStrFunction(): unknown function: %s",
                LogText(FuncName).c_str());
        return result;
    }
    CComBSTR request(kReturnStringText);
    result = Substitute(request, ret);
    if (FAILED(result)) {
        errplog(2055, "CRecordBuffer::CallStrFunction(): Errror in substitute \"%s\"",
                LogText(request).c_str());
        return result;
    }
    return S_OK;
}
