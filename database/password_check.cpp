// The user's password at login and the user's own password change: the password column of
// VTL_USER holds the cipher text of the password cipher, and typed passwords are compared only as
// cipher texts.
#include "database/connection_base.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "database/ado_command.h"
#include "database/db_trace.h"
#include "database/password_form.h"
#include "database/vantrel_connection.h"
#include "interfaces/session.h"
#include "platform/ado/ado_error.h"
#include "platform/ado/command.h"
#include "platform/ado/field.h"
#include "platform/ado/parameter.h"
#include "platform/ado/recordset.h"
#include "platform/com/code_page.h"
#include "platform/com/com_variant.h"
#include "script/qelenv.h"

#include <cctype>
#include <cstring>
#include <string.h>

namespace {

constexpr int kTraceUserData = 0x20;
constexpr int kTracePasswordChange = 0x40;
// Room of a cipher text with its NUL: passwords of up to 31 characters fit.
constexpr int kCipherRoom = 80;
constexpr int kPlainRoom = 256;
// A typed password is taken up to this many characters.
constexpr size_t kTypedPasswordLimit = 255;
// The cipher's result for an empty password (the buffer stays empty).
constexpr int kEmptyPassword = 3;

constexpr const char* kSelectUser =
    "SELECT USERID, PASSWORD FROM VTL_USER WHERE UPPER(USERID)=UPPER(?)";

bool Traces(ISession* session, int bit) {
    return session && (session->GetDBTraceFlags() & bit);
}

// A buffer that forgets what it held.
struct SecretBuffer {
    explicit SecretBuffer(size_t size) : text(size, '\0') {}
    ~SecretBuffer() { explicit_bzero(text.data(), text.size()); }
    char* data() { return text.data(); }
    int size() const { return static_cast<int>(text.size()); }
    std::string text;
};

// The cipher text of a typed password into buffer: the cipher's result (0, or 3 for an empty
// password with the buffer left empty).
int Encipher(const std::string& password, SecretBuffer& buffer) {
    return CConnectionBase::CipherPwd(password.c_str(), static_cast<int>(password.size()),
                                      buffer.data(), buffer.size());
}

// A column's text; null when the value is NULL or no text.
bool ColumnText(_Recordset* rows, const char16_t* column, std::string& text) {
    const CComVariant value = rows->GetFields()->GetItem(CComVariant(column))->GetValue();
    if (value.vt != VT_BSTR)
        return false;
    text = platform::com::BstrToAnsi(value.bstrVal);
    return true;
}

// "CCRY" and four hexadecimal digits: the start of a cipher text.
bool LooksEnciphered(const std::string& text) {
    if (text.size() < 8 || text.compare(0, 4, "CCRY") != 0)
        return false;
    for (size_t i = 4; i < 8; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

// The user's row: USERID and PASSWORD, the user id passed as a parameter.
_RecordsetPtr SelectUser(_Connection* connection, BSTR userId) {
    _CommandPtr command;
    platform::ado::Check(database::CreateCommandOn(connection, command));
    command->PutCommandText(CComBSTR(std::string_view(kSelectUser)));
    command->PutCommandType(adCmdText);
    const LONG size = static_cast<LONG>(SysStringLen(userId)) + 1;
    command->GetParameters()->Append(
        command->CreateParameter(CComBSTR(u"USERID"), adVarWChar, adParamInput, size,
                                 CComVariant(userId ? CComBSTR(userId) : CComBSTR(u""))));
    return command->Execute(nullptr, nullptr, adCmdText);
}

// The password check's steps; CheckPassword adds the failure handling.
int ComparePassword(CConnectionBase& entry, ISession* session, _Connection* connection,
                    _RecordsetPtr& rows, BSTR userId, BSTR password, bool skip) {
    if (Traces(session, kTraceUserData))
        DBTrace(kSelectUser);
    rows = SelectUser(connection, userId);
    if (rows->GetEOF())
        return -1;
    std::string text;
    ColumnText(rows, u"USERID", text);
    session->SetUserID(platform::com::AnsiToWide(text).c_str());
    if (ColumnText(rows, u"PASSWORD", text) && !text.empty())
        session->SetUserPassword(text.c_str());
    rows->Close();

    const std::string& stored = session->GetUserPasswordRef();
    bool writeBack = false;
    if (!empty(stored.c_str())) {
        SecretBuffer plain(kPlainRoom);
        if (CConnectionBase::DecipherPwd(stored.c_str(), static_cast<int>(stored.size()),
                                         plain.data(), plain.size()) != 0) {
            if (LooksEnciphered(stored)) {
                // A cipher text of another key or a damaged one: enciphering it again would
                // make it the password, so the login fails and the text stays as it is.
                errplog(2200,
                        "CConnectionBase::CheckPassword(): the stored password of user "
                        "\"%s\" cannot be deciphered with this installation's key.",
                        session->GetUserIDRef().c_str());
                return -1;
            }
            SecretBuffer cipher(kCipherRoom);
            if (Encipher(stored, cipher) == 0) {
                session->SetUserPassword(cipher.data());
                writeBack = true;
            } else {
                errplog(2200, "Warning: CConnectionBase::CheckPassword() trouble with Password "
                              "encryptation.");
            }
        }
    }

    int result = 0;
    if (!skip) {
        // A typed password with a character outside the code page never matches: its stored
        // form would be one with '?' in its place, which every such character gives.
        std::string typed;
        const bool exact = platform::com::WideToAnsiExact(
            std::u16string_view(password ? password : u"", SysStringLen(password)), typed);
        if (typed.size() > kTypedPasswordLimit) {
            explicit_bzero(typed.data() + kTypedPasswordLimit, typed.size() - kTypedPasswordLimit);
            typed.resize(kTypedPasswordLimit);
        }
        // A password longer than a stored one can be (31 characters) matches none: the cipher
        // is not asked, as for a new password.
        const bool storable = exact && typed.size() <= database::kMaxPasswordLength;
        SecretBuffer cipher(kCipherRoom);
        const int enciphered = storable ? Encipher(typed, cipher) : -1;
        explicit_bzero(typed.data(), typed.size());
        if (enciphered != 0 && enciphered != kEmptyPassword)
            result = -1;
        else
            result = session->GetUserPasswordRef() == cipher.data() ? 0 : -1;
    }
    if (writeBack)
        entry.WriteUserPassword(session, connection, session->GetUserIDRef(),
                                session->GetUserPasswordRef());
    return result;
}

} // namespace

int CConnectionBase::CheckPassword(ISession* session, _Connection* connection, BSTR userId,
                                   BSTR password, bool skip) {
    if (session == nullptr || connection == nullptr)
        return -1;
    _RecordsetPtr rows;
    int result = -1;
    try {
        result = ComparePassword(*this, session, connection, rows, userId, password, skip);
    } catch (const _com_error& e) {
        session->ReportComError(e, 2200);
        result = -1;
    } catch (...) {
        errplog(2200, "Unhandled Exception in CConnectionBase::CheckPassword");
        result = -1;
    }
    try {
        if (rows && rows->GetState() == adStateOpen)
            rows->Close();
    } catch (...) {
        // The result set goes with its last reference.
    }
    return result;
}

HRESULT CConnectionBase::WriteUserPassword(ISession* session, _Connection* connection,
                                           const std::string& userId,
                                           const std::string& cipherText) {
    try {
        const CComBSTR quotedId = ReplaceSingleQuotes(CComBSTR(std::string_view(userId)));
        const std::string statement =
            "UPDATE VTL_USER SET PASSWORD=" +
            (empty(cipherText.c_str()) ? std::string("NULL") : "'" + cipherText + "'") +
            " WHERE USERID='" + platform::com::BstrToAnsi(quotedId) + "'";
        if (Traces(session, kTracePasswordChange))
            DBTrace(statement);
        if (connection == nullptr)
            return E_POINTER;
        connection->Execute(CComBSTR(std::string_view(statement)), nullptr,
                            adCmdText | adExecuteNoRecords);
        return S_OK;
    } catch (const _com_error& e) {
        errplog(2200, "The password of user \"%s\" cannot be written: %s", userId.c_str(),
                e.Description().ToAnsi().c_str());
        return e.Error();
    } catch (...) {
        errplog(2200, "The password of user \"%s\" cannot be written", userId.c_str());
        return E_FAIL;
    }
}

HRESULT CConnectionBase::ResetChangePasswordFlag(CVantrelConnection* caller,
                                                 const char* oldPassword, const char* newPassword) {
    ISession* session = caller ? caller->GetUser() : nullptr;
    if (session == nullptr)
        return E_POINTER;
    const std::string oldText = oldPassword ? oldPassword : "";
    const std::string newText = newPassword ? newPassword : "";

    if (oldText.size() > database::kMaxPasswordLength)
        return E_ACCESSDENIED;
    SecretBuffer oldCipher(kCipherRoom);
    const int oldResult = Encipher(oldText, oldCipher);
    const std::string& current = session->GetUserPasswordRef();
    const bool allowed = (oldResult == kEmptyPassword && current.empty()) ||
                         (oldResult == 0 && current == oldCipher.data());
    if (!allowed) {
        errplog(2200, "The password of user \"%s\" is not changed: the old password does not fit.",
                session->GetUserIDRef().c_str());
        return E_ACCESSDENIED;
    }

    SecretBuffer newCipher(kCipherRoom);
    const int newResult = Encipher(newText, newCipher);
    if (newResult != 0 && newResult != kEmptyPassword) {
        // A password the cipher cannot take is refused; it never becomes an empty password.
        errplog(2200,
                "CConnectionBase::ResetChangePasswordFlag(): the new password of user "
                "\"%s\" is refused: a password has at most 31 characters.",
                session->GetUserIDRef().c_str());
        session->ErrorMessageF("The new password is too long: a password has at most 31 "
                               "characters. The password was not changed.");
        return E_INVALIDARG;
    }
    const HRESULT written = WriteUserPassword(session, caller->GetADOConnection(),
                                              session->GetUserIDRef(), newCipher.data());
    if (FAILED(written))
        return written;
    session->SetUserPassword(newCipher.data());

    try {
        const CComBSTR quotedId =
            ReplaceSingleQuotes(CComBSTR(std::string_view(session->GetUserIDRef())));
        const std::string statement = "UPDATE VTL_USER SET CHANGE_PWD=NULL  WHERE USERID='" +
                                      platform::com::BstrToAnsi(quotedId) + "'";
        if (Traces(session, kTracePasswordChange))
            DBTrace(statement);
        if (SUCCEEDED(caller->ExecuteWithParameters(CComBSTR(std::string_view(statement)),
                                                    adCmdText, nullptr, 0, nullptr)))
            session->GetEnvironment().putReadonly("CHANGE_PWD=0", 10);
    } catch (...) {
        // The password is changed; the flag keeps its value.
    }
    return S_OK;
}
