#include "database/connection_base.h"

#include "base/error_log.h"
#include "base/password_cipher.h"
#include "session/vantrel_user.h"

#include <new>

namespace {

constexpr const char* kKeyProcedure = "qel_generate_qelkey";
constexpr const char* kKeyTable = "QELKEY";
constexpr const char* kDmlProcedure = "qel_dml_exec";
constexpr const char* kDmlTable = "DML_TEMP";
constexpr const char* kCreateKeyProcedure = "qel_create_key";
constexpr const char* kKeygenVincProcedure = "tlvr_keygen_vinc";

} // namespace

CConnectionBase::CConnectionBase() {
    InitializeCriticalSection(&m_journalLock);
}

CConnectionBase::~CConnectionBase() {
    DeleteCriticalSection(&m_journalLock);
}

int CConnectionBase::CheckQELKEYObjects(CVANTRELUser* session, _Connection* connection) {
    try {
        int result = 0;
        if (!ObjectExists(session, connection, kKeyProcedure, kObjectProcedure))
            result -= 1;
        if (!ObjectExists(session, connection, kKeyTable, kObjectTable))
            result -= 2;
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

bool CConnectionBase::DMLObjektsExist(CVANTRELUser* session, _Connection* connection) {
    try {
        return ObjectExists(session, connection, kDmlProcedure, kObjectProcedure) &&
               ObjectExists(session, connection, kDmlTable, kObjectTable);
    } catch (...) {
        errplog(2075, "CConnectionBase::DMLObjektsExist");
        return false;
    }
}

int CConnectionBase::HasCreateKeyProc(CVANTRELUser* session, _Connection* connection) {
    return ObjectExists(session, connection, kCreateKeyProcedure, kObjectProcedure);
}

int CConnectionBase::HasKeygenVincProc(CVANTRELUser* session, _Connection* connection) {
    return ObjectExists(session, connection, kKeygenVincProcedure, kObjectProcedure);
}

void CConnectionBase::CheckSystemObjects(CVANTRELUser* session, _Connection* connection) {
    if (CheckQELKEYObjects(session, connection) == 0)
        m_keyObjectsPresent = 1;
    if (DMLObjektsExist(session, connection))
        m_dmlObjectsPresent = 1;
    if (HasCreateKeyProc(session, connection))
        m_createKeyProcPresent = 1;
    if (HasKeygenVincProc(session, connection))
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

// Statement execution of a dialect that has none of its own: refused.
HRESULT CConnectionBase::RecordDMLTemp(CVantrelConnection*, BSTR, BSTR, BSTR, int, int) {
    return E_FAIL;
}

HRESULT CConnectionBase::ExecuteSQLCommand(CVantrelConnection*, BSTR) {
    return E_FAIL;
}

HRESULT CConnectionBase::ExecuteStmtList(CVantrelConnection*, const CDMLStmtList&) {
    return E_FAIL;
}
