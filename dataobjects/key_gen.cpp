// The folder's new keys (GetNewKey): the argument read into the five texts of a key request, the
// start values taken from the folder's start-value cache, the database's key procedure called on
// the folder's connection, its status published as Errorlevel and the key remembered.
#include "dataobjects/vantrel_folder.h"

#include "base/error_log.h"
#include "base/hresult_check.h"
#include "database/db_trace.h"
#include "database/vantrel_connection.h"
#include "dataobjects/key_gen_argument.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"
#include "platform/com/com_variant.h"
#include "platform/com/safearray.h"
#include "script/qelenv.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Database trace bit of the key generation.
constexpr int kTraceKeyGen = 0x8;
constexpr const char* kIncrementProcedure = "tlvr_keygen_vinc";
constexpr const char* kCreateProcedure = "qel_create_key";

using platform::com::AnsiToWide;
using platform::com::WideToAnsi;

// An output value of the call as text: a text as it is, any other value converted, NULL and
// nothing as the empty text. A value that cannot be converted is thrown as a long.
std::string OutputText(SAFEARRAY* values, LONG index) {
    CComVariant element;
    HResultCheck hr;
    hr = SafeArrayGetElement(values, &index, &element);
    if (element.vt == VT_NULL || element.vt == VT_EMPTY)
        return std::string();
    if (element.vt != VT_BSTR)
        hr = element.ChangeType(VT_BSTR);
    return platform::com::BstrToAnsi(element.bstrVal);
}

// GetNewKey compares the status as text, so a blank in front would hide it: " 1" becomes "1" here.
// The cast is needed because isspace is undefined for negative char values.
std::string WithoutLeadingSpace(const std::string& text) {
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

} // namespace

// Works in a fixed order: scan the argument, try the cache, check that the procedure exists, call
// it, publish the status, store the key. Returns E_POINTER without a place for the result and
// E_FAIL when a step fails; *NewKey stays null until the last step has succeeded.
HRESULT CVantrelFolder::GetNewKey(BSTR Argument, BSTR* NewKey) {
    if (NewKey == nullptr)
        return E_POINTER;
    *NewKey = nullptr;
    const std::string name = m_name.ToAnsi();
    try {
        CVantrelConnection connection(m_session, m_connectionHandle);
        const std::string argument = Argument ? platform::com::BstrToAnsi(Argument) : std::string();
        const std::string view = m_viewName.ToAnsi();
        const int mask = GetTraceFlags();
        const bool trace = (mask & kTraceKeyGen) != 0;
        const CDBTraceTimer timer("GetNewKey", (view + ": " + argument).c_str(), kTraceKeyGen,
                                  mask);

        // A failed GetFieldNo and a negative number both count as not found, which makes the scan
        // refuse the whole request; number starts at -1 so that a call leaving it unset ends the
        // same way.
        const KeyGenFieldLookup lookup = [this](const std::string& field) {
            std::optional<KeyGenFieldInfo> info;
            LONG number = -1;
            if (FAILED(GetFieldNo(CComBSTR(std::string_view(field)), &number)) || number < 0)
                return info;
            LONG length = 0;
            FieldTypeEnum type = vtlEmpty;
            GetFieldLen(number, &length);
            GetFieldType(number, &type);
            info = KeyGenFieldInfo{length, type};
            return info;
        };
        KeyGenRequest request;
        std::vector<std::string> messages;
        const bool scanned = ScanKeyGenArgument(argument, name, lookup, request, messages);
        // Logged before the result is looked at, since warnings also come with an accepted
        // argument.
        for (const std::string& message : messages)
            errplog(2082, "%s", message.c_str());
        if (!scanned)
            return E_FAIL;

        const std::u16string fieldNames = AnsiToWide(request.fieldNames);
        const std::u16string genSpec = AnsiToWide(request.genSpec);
        // Taken before the cache may replace request.startValues, because Lookup and Store must
        // use the same text. Storing under the replaced values would give each new key an entry of
        // its own, and the next request with this argument would find the old one.
        const std::u16string writtenStartValues = AnsiToWide(request.startValues);
        // A session switches the cache off with a NoClientKeyGenCache other than 0, which stops
        // both reading and storing; without a session it is on.
        const bool cached = m_session == nullptr ||
                            m_session->GetEnvironment().getInt("NoClientKeyGenCache", 0) == 0;
        if (cached) {
            std::u16string last;
            if (m_keyGenCache.Lookup(fieldNames, genSpec, writtenStartValues, last)) {
                // The remembered key stands for the first field only, so the other start values
                // are put back behind it. With K='AB0001',D0:2:4 REV='A' and a remembered AB0002,
                // "AB0001,A" becomes "AB0002,A".
                const std::string replaced = WideToAnsi(last) + request.furtherValues;
                if (trace)
                    DBTrace("  KeyGen: Startvalues \"" + request.startValues + "\" replaced by \"" +
                            replaced + "\"");
                request.startValues = replaced;
            }
        }

        connection.GetADOConnection(); // connects again when the connection has dropped
        const char* procedure = request.counter ? kIncrementProcedure : kCreateProcedure;
        const int present =
            request.counter ? connection.HasKeyIncrementProc() : connection.HasCreateKeyProc();
        if (!present) {
            errplog(2082, "KeyGen - Folder %s, Procedure %s not found: no Key-Creation processed",
                    name.c_str(), procedure);
            if (trace)
                DBTrace(std::string("Error: GetNewKey(): Procedure ") + procedure +
                        " not found: No Key-Creation executed");
            return E_FAIL;
        }

        // The values are passed on without names, so their order must stay that of the procedure's
        // parameters.
        const std::string texts[] = {request.startValues, view, request.genSpec, request.fieldNames,
                                     request.fieldLengths};
        if (trace) {
            std::string line = std::string("  KeyGen: Aufruf Procedure") + procedure + "( ";
            for (size_t i = 0; i < std::size(texts); ++i)
                line += (i ? ", \"" : "\"") + texts[i] + "\"";
            DBTrace(line + " )");
        }
        std::string command; // the procedure of the view's owner when the view names one
        ResolveKeyTableName(command);
        command += procedure;
        std::vector<CComVariant> inputs;
        for (const std::string& text : texts)
            inputs.emplace_back(std::string_view(text));
        CComVariant output;
        HResultCheck hr;
        hr = connection.ExecuteWithParameters(CComBSTR(std::string_view(command)), adCmdStoredProc,
                                              inputs.data(), static_cast<int>(inputs.size()),
                                              &output);
        // The answer must be an array of at least two variants, status first and key second:
        // bounds 0 and 1 pass, 0 and 0 are refused. The type is tested first because parray means
        // something only for an array.
        LONG lower = 0;
        LONG upper = -1;
        if (output.vt != (VT_ARRAY | VT_VARIANT) || output.parray == nullptr ||
            FAILED(SafeArrayGetLBound(output.parray, 1, &lower)) ||
            FAILED(SafeArrayGetUBound(output.parray, 1, &upper)) || upper - lower < 1)
            throw _com_error(E_FAIL);

        const std::string status = WithoutLeadingSpace(OutputText(output.parray, lower));
        const std::string key = OutputText(output.parray, lower + 1);
        // Only the exact text 1 counts as overflow and gives 400; a negative number such as -3
        // gives 401; anything else, such as 0, is published as it came. atol reads a text without
        // a leading number as 0, so that too goes to the last branch. The key is handed on in all
        // three cases.
        if (m_session) {
            QELENV& environment = m_session->GetEnvironment();
            if (status == "1") {
                environment.putLong("Errorlevel", 400);
                dw_errplog(2080, "Key Generation Overflow !. Using Startvalue. Arguments:%s\n",
                           argument.c_str());
            } else if (std::atol(status.c_str()) < 0) {
                environment.putLong("Errorlevel", 401);
                dw_errplog(2081, "Internal Error in Key-Creation; error = %s. Arguments:%s\n",
                           status.c_str(), argument.c_str());
            } else {
                environment.put(("Errorlevel=" + status).c_str());
            }
        }
        if (trace)
            DBTrace("  KeyGen: Result: " + key);
        // Allocated before the cache is touched, so that a failure here leaves no key remembered
        // that the caller never got.
        CComBSTR result{std::string_view(key)};
        if (result.m_str == nullptr)
            throw static_cast<long>(E_OUTOFMEMORY);
        if (cached) {
            m_keyGenCache.Store(fieldNames, genSpec, writtenStartValues, AnsiToWide(key));
            if (trace) {
                std::u16string dump;
                m_keyGenCache.Dump(dump);
                DBTrace("  " + view + WideToAnsi(dump));
            }
        }
        *NewKey = result.Detach();
        return S_OK;
    } catch (const _com_error& e) {
        // None of the handlers throws again: each ends at E_FAIL below, so the caller sees a
        // result code instead of an exception.
        if (m_session)
            m_session->ReportComError(e, 2084);
    } catch (long) {
        if (m_session)
            m_session->ReportErrorInfo(2084);
    } catch (...) {
        errplog(2084, "Unhandled Exception in get_NewKey Folder %s", name.c_str());
    }
    return E_FAIL;
}
