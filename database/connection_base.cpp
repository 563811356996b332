/*
 * Implements the parts of a connection entry that do not depend on the SQL dialect: the kept
 * opening connect string, the first-use checks of the server's database objects, quote doubling
 * and two small query runs. The checks go through the virtual ObjectExists, whose three answers
 * (1, 0, -1) are turned here into presence flags that start at 0 and are only ever raised. The
 * query runs take a finished statement from the dialect and turn failures into -1, so callers need
 * no handler of their own.
 */
#include "database/connection_base.h"

#include "base/error_log.h"
#include "base/password_cipher.h"
#include "database/text_query.h"
#include "database/vantrel_connection.h"
#include "interfaces/session.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace {

constexpr const char* kKeyProcedure = "qel_generate_qelkey";
constexpr const char* kKeyTable = "QELKEY";
constexpr const char* kDmlProcedure = "qel_dml_exec";
constexpr const char* kDmlTable = "DML_TEMP";
constexpr const char* kCreateKeyProcedure = "qel_create_key";
constexpr const char* kKeygenVincProcedure = "tlvr_keygen_vinc";
constexpr int kRightsConditionBit = 7;

} // namespace

CConnectionBase::CConnectionBase() {
    InitializeCriticalSection(&m_journalLock);
}

// No thread may still hold or wait for the journal lock at this point, as deleting a critical
// section in use is undefined.
CConnectionBase::~CConnectionBase() {
    DeleteCriticalSection(&m_journalLock);
}

namespace {

// A null text gives an empty view. The view borrows the text's memory, so it must not outlive a
// change of that text.
std::u16string_view TextOf(const CComBSTR& text) {
    return std::u16string_view(text.m_str ? text.m_str : u"", text.Length());
}

} // namespace

const CComBSTR* CConnectionBase::GetOpeningConnectString() const {
    const std::u16string_view current = TextOf(m_connectString);
    // Compared as bytes, which the library does a word at a time.
    if (m_openingConnectString.m_str == nullptr || m_openingProviderKind != m_providerKind ||
        m_openingMadeFrom.size() != current.size() ||
        std::memcmp(m_openingMadeFrom.data(), current.data(), current.size() * sizeof(char16_t)) !=
            0)
        return nullptr;
    return &m_openingConnectString;
}

const CComBSTR& CConnectionBase::KeepOpeningConnectString(const CComBSTR& opening) {
    m_openingConnectString = opening;
    // An own copy, not a view: a later SetConnectString would otherwise change both sides of the
    // comparison or leave a dangling view.
    m_openingMadeFrom = TextOf(m_connectString);
    m_openingProviderKind = m_providerKind;
    return m_openingConnectString;
}

int CConnectionBase::CheckQELKEYObjects(ISession* session, _Connection* connection) {
    try {
        int result = 0;
        // A catalogue that cannot be read (-1) tells nothing missing: the objects are used and
        // answer for themselves.
        if (ObjectExists(session, connection, kKeyProcedure, kObjectProcedure) == 0)
            result -= 1;
        if (ObjectExists(session, connection, kKeyTable, kObjectTable) == 0)
            result -= 2;
        // The two deductions add up to a distinct code for each case: procedure missing -1, table
        // missing -2, both -1 - 2 = -3.
        switch (result) {
        case -1:
            dw_errplog(2086, "Procedure 'qel_generate_qelkey' does not exist !\n");
            break;
        case -2:
            dw_errplog(2087, "Table 'qel_generate_qelkey' does not exist !\n");
            break;
        case -3:
            dw_errplog(2088,
                       "Procedure 'qel_generate_qelkey' and Table 'QELKEY' does not exist !\n");
            break;
        }
        return result;
    } catch (const _com_error& e) {
        if (session)
            session->ReportComError(e, 2089);
    } catch (long) {
        if (session)
            session->ReportErrorInfo(2089);
    } catch (...) {
        errplog(2089, "Unhandled Exception in CRecordBuffer::CheckQELKEYObjects");
    }
    return -99;
}

bool CConnectionBase::DMLObjektsExist(ISession* session, _Connection* connection) {
    try {
        // Only a definite 0 counts as missing, so a failed look-up (-1) passes as present here
        // too.
        return ObjectExists(session, connection, kDmlProcedure, kObjectProcedure) != 0 &&
               ObjectExists(session, connection, kDmlTable, kObjectTable) != 0;
    } catch (...) {
        errplog(2075, "CConnectionBase::DMLObjektsExist");
        return false;
    }
}

int CConnectionBase::HasCreateKeyProc(ISession* session, _Connection* connection) {
    return ObjectExists(session, connection, kCreateKeyProcedure, kObjectProcedure);
}

int CConnectionBase::HasKeygenVincProc(ISession* session, _Connection* connection) {
    return ObjectExists(session, connection, kKeygenVincProcedure, kObjectProcedure);
}

void CConnectionBase::CheckSystemObjects(ISession* session, _Connection* connection) {
    // Needs exactly 0: a missing object or the -99 of an exception leaves the flag as it was.
    if (CheckQELKEYObjects(session, connection) == 0)
        m_keyObjectsPresent = 1;
    if (DMLObjektsExist(session, connection))
        m_dmlObjectsPresent = 1;
    // A procedure whose look-up failed (-1) is taken as present: its call answers for it, where
    // taking it for missing would refuse every key of the session.
    if (HasCreateKeyProc(session, connection) != 0)
        m_createKeyProcPresent = 1;
    if (HasKeygenVincProc(session, connection) != 0)
        m_keygenVincProcPresent = 1;
}

int CConnectionBase::CipherPwd(const char* text, int length, char* buffer, int size) {
    return CSWProtect::cipherPwd(text, length, buffer, size);
}

int CConnectionBase::DecipherPwd(const char* text, int length, char* buffer, int size) {
    return CSWProtect::decipherPwd(text, length, buffer, size);
}

CComBSTR CConnectionBase::ReplaceSingleQuotes(BSTR text) {
    try {
        std::u16string doubled;
        // SysStringLen gives 0 for a null text, so the loop is skipped and the result is empty.
        // "O'Neil" (6 characters) becomes "O''Neil" (7); the 8 spare characters avoid a
        // reallocation for up to eight quotes.
        const UINT length = SysStringLen(text);
        doubled.reserve(length + 8);
        for (UINT i = 0; i < length; ++i) {
            doubled += text[i];
            if (text[i] == u'\'')
                doubled += u'\'';
        }
        CComBSTR result(static_cast<UINT>(doubled.size()), doubled.data());
        if (result.m_str == nullptr)
            throw std::bad_alloc();
        return result;
    } catch (...) {
        errplog(2046, "Unhandled Exeption in CConnectionBase::ReplaceSingleQuotes");
        return CComBSTR();
    }
}

CComBSTR& CConnectionBase::GetRightsCondition(CComBSTR& text) {
    // The condition text comes from the dialect's own override, so a dialect need not override
    // this method as well.
    const CComBSTR condition = GetRightsBitCondition(kRightsConditionBit);
    text.AppendBSTR(condition.m_str);
    return text;
}

int CConnectionBase::QueryFindsRow(ISession* session, _Connection* connection,
                                   const std::string& statement) {
    // Declared outside the try block so that the failure path can still close a recordset that was
    // opened before the error.
    _RecordsetPtr records;
    try {
        records = database::RunText(connection, statement);
        const bool empty = database::IsEmpty(records);
        records->Close();
        return empty ? 0 : 1;
    } catch (const _com_error& e) {
        if (session)
            session->ReportComError(e, 2115);
    } catch (...) {
    }
    database::CloseIfOpen(records);
    return -1;
}

int CConnectionBase::CountConnectedClients(CVantrelConnection* caller,
                                           const std::string& statement) {
    _RecordsetPtr records;
    try {
        if (caller == nullptr)
            throw static_cast<long>(E_POINTER);
        records = database::RunText(caller->GetADOConnection(), statement);
        int count = 0;
        // A result without rows counts as 0 clients, which stays distinct from the -1 of a
        // failure.
        if (!database::IsEmpty(records))
            count = database::Converted(database::FirstColumn(records), VT_I2).iVal;
        records->Close();
        return count;
    } catch (...) {
        errplog(2092, "GetNumVantrelUsersConnected");
    }
    database::CloseIfOpen(records);
    return -1;
}
