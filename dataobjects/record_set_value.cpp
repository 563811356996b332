// The record's SetValue: a symbol is stored as it is; a field is written only when the record's
// element rights hold the right the field needs, and a change of a field the rights are computed
// from makes the record compute them again.

#include "base/ansi_case.h"
#include "base/crit_sec_guard.h"
#include "base/error_log.h"
#include "base/hresult_check.h"
#include "dataobjects/record_buffer.h"
#include "dataobjects/vantrel_folder.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"

#include <string>

namespace {

// Right bits of the element rights word.
constexpr std::uint32_t kWrite = 0x02;
constexpr std::uint32_t kCreate = 0x08;
// With all of these bits in the session's test mask a refused write is traced.
constexpr int kTraceBits = 0x2D;

// The fields the record rights are computed from, the right each needs and the step number of
// its check (the next number once it has passed).
struct GuardedField {
    const char* name;
    std::uint32_t right;
    int step;
};
constexpr GuardedField kGuardedFields[] = {
    {"RIGHTS", 0x40, 5},
    {"OWNER_GROUP", 0x20, 7},
    {"WORLD_GROUP", 0x20, 9},
    {"OWNER", 0x10, 11},
};

const GuardedField* FindGuarded(const std::string& upperName) {
    for (const GuardedField& field : kGuardedFields)
        if (upperName == field.name)
            return &field;
    return nullptr;
}

// The new value as the trace shows it.
std::string TraceValue(const VARIANT& value) {
    if (value.vt == VT_BSTR)
        return platform::com::BstrToAnsi(value.bstrVal);
    if (value.vt == VT_NULL)
        return "<<NULL>>";
    return "type unknown to log-function";
}

} // namespace

HRESULT CRecordBuffer::SetValue(VARIANT Item, VARIANT newVal) {
    CritSecGuard values(&m_valuesLock);
    if (Item.vt == VT_BSTR && IsSymbolName(Item.bstrVal)) {
        if (newVal.vt == VT_BSTR)
            return SetSymbol(Item.bstrVal, newVal.bstrVal);
        if (newVal.vt == VT_EMPTY)
            return SetSymbol(Item.bstrVal, u"");
        return E_FAIL;
    }
    int pos = 0;
    HRESULT result = S_OK;
    bool resultSet = false;
    try {
        HResultCheck hr;
        pos = 1;
        IWydField* field = FindFieldByItem(Item);
        if (field == nullptr)
            return E_FAIL;
        pos = 2;
        CComBSTR name;
        hr = field->get_Name(&name);
        std::string upperName = platform::com::BstrToAnsi(name);
        base::ansi_upper(upperName);
        pos = 3;
        const std::uint32_t rights = GetRights();
        pos = 4;
        bool allowed = false;
        if (const GuardedField* guarded = FindGuarded(upperName)) {
            pos = guarded->step;
            allowed = (rights & guarded->right) != 0;
            if (allowed) {
                pos = guarded->step + 1;
                DiscardRights();
            }
        } else {
            // C is enough while the record has no record id, that is while its key is not
            // complete; W always.
            LONG recordId = 0;
            allowed =
                (rights & kWrite) != 0 || ((rights & kCreate) != 0 && FAILED(get_RecID(&recordId)));
            if (!allowed) {
                pos = 13;
            } else if (upperName == "ENTITY_TYPE") {
                pos = 14;
                DiscardRights();
                pos = 15;
            }
        }
        if (allowed) {
            pos = 16;
            result = field->put_value(newVal);
            resultSet = true;
            pos = 17;
        } else {
            result = E_ACCESSDENIED;
            resultSet = true;
        }
        ISession* session = Session();
        if (result != S_OK && session != nullptr &&
            (session->GetTestMask() & kTraceBits) == kTraceBits) {
            pos = 18;
            const std::string value = TraceValue(newVal);
            pos = 19;
            const char* what = result == E_ACCESSDENIED ? "access denied" : "unhandled error";
            pos = 20;
            errplog(2051, "(%d(%ld):%s) CRecordBuffer::SetValue(\"%s\",\"%s\") -> %s (0x%8.8x)",
                    session->GetSessionNumber(), static_cast<long>(session->GetReferenceCount()),
                    FolderName().c_str(), platform::com::BstrToAnsi(name).c_str(), value.c_str(),
                    what, static_cast<unsigned>(result));
            pos = 21;
        }
        pos = 99;
        return result;
    } catch (long) {
        if (ISession* session = Session())
            session->ReportErrorInfo(2051);
        return E_FAIL;
    } catch (...) {
        errplog(2051, "Unhandled Exception in CRecordBuffer::SetValue   (%d)", pos);
        // An exception before any result leaves nothing to report as success.
        return resultSet ? result : E_FAIL;
    }
}
