#include "platform/ado/ado_objects.h"

#include "platform/ado/ado_error.h"
#include "platform/ado/ado_ptr.h"
#include "platform/ado/command.h"
#include "platform/ado/connection.h"
#include "platform/ado/parameter.h"
#include "platform/ado/recordset.h"

#include <atomic>
#include <new>
#include <strings.h>

namespace platform::ado {

std::string_view StatementText(const std::string& text, LONG command_type, std::string& storage) {
    if (command_type != adCmdTable && command_type != adCmdTableDirect)
        return text;
    storage = "SELECT * FROM " + text;
    return storage;
}

LONG CommandTypeOf(LONG options) {
    if (options == adOptionUnspecified)
        return adCmdText;
    const LONG type = options & (adCmdText | adCmdTable | adCmdStoredProc | adCmdTableDirect);
    return type ? type : adCmdText;
}

size_t IndexOf(const VARIANT& index, size_t count, const std::vector<std::u16string>& upper_names) {
    const VARIANT& value =
        index.vt == (VT_BYREF | VT_VARIANT) && index.pvarVal ? *index.pvarVal : index;
    if ((value.vt & VT_TYPEMASK) == VT_BSTR) {
        const BSTR name = value.vt & VT_BYREF ? *value.pbstrVal : value.bstrVal;
        const std::u16string upper =
            UpperCase(std::u16string_view(name ? name : u"", SysStringLen(name)));
        for (size_t i = 0; i < upper_names.size(); ++i) {
            if (upper_names[i] == upper)
                return i;
        }
        throw AdoError(adErrItemNotFound);
    }
    CComVariant number;
    if (FAILED(VariantChangeType(&number, &value, 0, VT_I4)) || number.lVal < 0 ||
        static_cast<size_t>(number.lVal) >= count)
        throw AdoError(adErrItemNotFound);
    return static_cast<size_t>(number.lVal);
}

std::u16string UpperCase(std::u16string_view text) {
    std::u16string upper(text);
    for (char16_t& c : upper) {
        if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
            c = static_cast<char16_t>(c - 0x20);
    }
    return upper;
}

namespace {

std::atomic<CreationWatch*> g_creation_watch{nullptr};

} // namespace

CreationWatch* WatchCreations(CreationWatch* watch) {
    return g_creation_watch.exchange(watch);
}

HRESULT CreateAdoObject(const char* progid, REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!progid)
        return CLASS_E_CLASSNOTAVAILABLE;
    // "ADODB.Connection" and "ADODB.Connection.6" name the same class.
    auto names = [progid](const char* name) {
        const size_t n = std::char_traits<char>::length(name);
        return strncasecmp(progid, name, n) == 0 && (progid[n] == '\0' || progid[n] == '.');
    };
    IUnknown* created = nullptr;
    try {
        if (names("ADODB.Connection"))
            created = NewConnection();
        else if (names("ADODB.Command"))
            created = NewCommand();
        else if (names("ADODB.Recordset"))
            created = NewClosedRecordset();
        else if (names("ADODB.Parameter"))
            created = NewParameter();
        else
            return CLASS_E_CLASSNOTAVAILABLE;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (CreationWatch* watch = g_creation_watch.load())
        watch->Created(progid, created);
    const HRESULT hr = created->QueryInterface(iid, object);
    created->Release();
    return hr;
}

} // namespace platform::ado
