#pragma once
// The user session: one object per login, holding the session's environment, its ini file, the
// client's callback and its database access (connection list). Its calls come from the client's
// thread, one at a time; the environment may also be read and set from other threads (it has
// its own lock). Texts handed out are copies unless a reference is returned.

#include "base/last_created_process.h"
#include "base/utex_dic.h"
#include "database/database_access_item.h"
#include "platform/com/com_error.h"
#include "platform/com/com_ptr.h"
#include "script/qelenv.h"
#include "session/user_interaction.h"

#include <memory>
#include <mutex>
#include <string>

class IniFile;

class CVANTRELUser {
public:
    CVANTRELUser();
    ~CVANTRELUser();
    CVANTRELUser(const CVANTRELUser&) = delete;
    CVANTRELUser& operator=(const CVANTRELUser&) = delete;

    // The product text of an id: 0 headline, 2 version text, 3/13/113/1113 the registry keys of
    // the current and three older product generations (newest first), 6 the configuration
    // editor's name, 7 the interface version, 10 the executable path; any other the product name.
    std::string GetProductInfo(int id) const;

    // The session's environment dictionary.
    QELENV& GetEnvironment() { return m_environment; }
    // The database trace mask: the integer value of _DB_TRACE_, 0 when unset.
    int GetDBTraceFlags() const;

    // The session's ini file, or null. The session owns it; replacing it also re-points the
    // database access item when that pointed to the one replaced.
    IniFile* GetIniFile() const { return m_iniFile.get(); }
    void SetIniFile(std::unique_ptr<IniFile> ini);

    CDatabaseAccessItem& GetDatabaseAccessItem() { return m_databaseAccessItem; }
    // The connection list, with this session recorded as its owner.
    CConnectionList& GetConnectionHandles();

    // Stores the user id (code page 1252) as the session's user id and sets the read-only
    // session variable USERID to it.
    void SetUserID(const char16_t* userId);
    // The session's user id and full user name; empty until the login fills them.
    std::string& GetUserIDRef() { return m_userID; }
    std::string& GetFullUserNameRef() { return m_fullUserName; }

    // The text of a message id (a leading "#Tx" or "Tx" removed) from the session's text
    // dictionary; the id itself when the dictionary has no such text, "empty Utex-Id" for a
    // blank id.
    std::string GetUtexText(const char* id) const;

    // The client's callback (no reference added), or null.
    IUserInteraction* GetUserInteraction() const { return m_userInteraction; }
    // Holds a reference to the callback (null: none), releasing the one held before.
    void SetUserInteraction(IUserInteraction* callback) { m_userInteraction = callback; }

    // The record of the last process the session started, made on first use with the session's
    // environment; null only when it cannot be made. The session and the watchdog thread share it.
    LastCreatedProcess* GetLastCreatedProcess();
    // Calls the client's Command: its result; -1 without a client callback or when the call fails.
    LONG UICommand(IVantrelFolder* folder, IVantrelSelection* selection, IRecordBuffer* record,
                   const char* command, const char* argument);

    // Shows a message box through the client and returns the button pressed; -1 without a
    // client callback or when the client sets no answer.
    LONG UIMessageBox(const char* message, const char* title, LONG type);
    // printf-style message (at most 8191 characters) in a task-modal box titled with the product
    // headline: with a stop icon (error) or an information icon.
    void ErrorMessageF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void InfoMessageF(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Reports a caught database error once per OLE DB error record of the thread's current error
    // information (or once with the error's own texts when there are no records to be had)
    // through the channels that _DB_ERR_OUTPUT_ selects (default 1): bit 1 "dw_error.err" under
    // code, bit 2 a message to the user and "dw_error.err", bit 4 the debugger output. Returns 0,
    // E_FAIL (an E_FAIL error whose description is no "unknown error") or 1 (a record could not
    // be read); throws nothing. The form with a connection entry ignores the entry.
    HRESULT ReportComError(const _com_error& error, int code);
    HRESULT ReportComError(const _com_error& error, int code, CConnectionBase* entry);
    // Reports the description and source of the thread's current error information (after a
    // failing result was thrown as a long) through the same channels; nothing when there is none.
    void ReportErrorInfo(int code);

private:
    void ReportOneError(int output, int code, const _com_error& error, const std::string& source,
                        const std::string& description);
    void ShowMessage(const std::string& text, LONG type);

    QELENV m_environment;
    std::string m_userID;
    std::string m_fullUserName;
    std::unique_ptr<IniFile> m_iniFile;
    CComPtr<IUserInteraction> m_userInteraction;
    CDatabaseAccessItem m_databaseAccessItem;
    std::mutex m_lastCreatedProcessMutex; // guards the making of m_lastCreatedProcess
    // Declared after the environment it writes to, so that it goes first.
    std::unique_ptr<LastCreatedProcess> m_lastCreatedProcess;
    // The session's text dictionary, bound to the shipped texts beside the module until the
    // start-up environment binds it to the configured search path.
    UtexRef m_texts;
};
