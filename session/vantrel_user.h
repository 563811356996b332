#pragma once
// The user session: one reference-counted object per login, made by CVANTRELUser::Create and
// ended by its last Release. It holds the session's environment, its ini file, the client's
// callback, its database access (connection list) and what the login builds. Its calls come from
// the client's thread, one at a time; the environment may also be read and set from other threads
// (it has its own lock), and the reference count may move on any thread.

#include "base/performance_manager.h"
#include "base/split_cmd_line.h"
#include "base/utex_dic.h"
#include "database/database_access_item.h"
#include "database/vantrel_connection.h"
#include "dataobjects/named_record_buffer.h"
#include "dataobjects/named_selection.h"
#include "dataobjects/vantrel_folder.h"
#include "interfaces/configuration_interfaces.h"
#include "interfaces/export_xml_doc.h"
#include "interfaces/session.h"
#include "interfaces/user_interaction.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_user_interface.h"
#include "jobs/interval_task_list.h"
#include "jobs/link_element.h"
#include "jobs/replication_info.h"
#include "jobs/status.h"
#include "platform/com/com_error.h"
#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"
#include "script/last_created_process.h"
#include "script/qelenv.h"
#include "script/subst_func_lists.h"
#include "session/application_role.h"
#include "session/client_db_data_sync_items_done.h"
#include "session/db_data_sync_request.h"
#include "session/folder_base_table_index.h"
#include "session/last_active_view.h"
#include "session/log_event_filter.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class IniFile;
class CSelectionCache;
class Configuration;
class CMenuCommands;
class CObjectModel;
class CInternalPublicFunc;
class PROC_CALLSTACK;
struct VTL_DB_WD;

// The session implements ISession (interfaces/session.h): the client's IVantrelUser and the
// services the rooms below it call; it is their only implementation.
class CVANTRELUser : public platform::com::ComObject<CVANTRELUser, ISession> {
public:
    // IVantrelUser (session/vantrel_user_com*.cpp). Methods marked login required answer
    // E_ACCESSDENIED, and log nothing, until the login has connected; every refusal with a
    // message logs it with code 1. Null BSTRs count as empty texts. No exception leaves them.
    HRESULT get_Application(IVantrelApplication** pVal) override;
    HRESULT get_Name(BSTR* pVal) override;
    // Login required: the session's folder of that name with a reference for the caller.
    HRESULT GetFolder(BSTR folderName, IVantrelFolder** ppFolder) override;
    // Login required: a new component object for that part of the user's configuration profile;
    // E_INVALIDARG for an invalid type, 0x80040201 when the component does not exist.
    HRESULT GetConfiguration(CONFIGTYPE Type, IConfigurationComponent** ppComponent) override;
    HRESULT Substitute(BSTR inStr, BSTR* outStr) override;
    HRESULT Trace(LONG Category, BSTR Name, BSTR Msg) override;
    HRESULT SetEnv(BSTR Name, BSTR value) override;
    HRESULT GetEnv(BSTR Name, BSTR* value) override;
    HRESULT get_ActiveGroup(BSTR* pVal) override;
    HRESULT get_AllGroups(BSTR* pVal) override;
    HRESULT get_AdditionalGroups(BSTR* pVal) override;
    HRESULT get_UserID(BSTR* pVal) override;
    HRESULT IsAdmin(VARIANT_BOOL* pRes) override;
    HRESULT put_UserInteractionCallback(IUserInteraction* newVal) override;
    HRESULT CheckAccess(BSTR accessType, LONG* retval) override;
    HRESULT isConnected(VARIANT_BOOL* pbRetval) override;
    HRESULT CallFunction(BSTR qelkey, BSTR FuncName, BSTR arg1, BSTR argopt,
                         LONG* pRetval) override;
    HRESULT CallStrFunction(BSTR qelkey, BSTR FuncName, BSTR arg1, BSTR argopt,
                            BSTR* pRetval) override;
    HRESULT GetText(BSTR ID, BSTR* Text) override;
    // Runs the interval-task list once (in the web-server role again while a run finds work): the
    // last run's result; 0 at once when called from inside a run, and after an exception of the
    // first run.
    HRESULT DbDatasync() override;
    HRESULT GetNamedRecord(BSTR RecordName, IRecordBuffer** ppiRec) override;
    HRESULT CopyToNamedRecord(IRecordBuffer* pSource, BSTR* newName) override;
    HRESULT SetRootRecord(IRecordBuffer* pRec) override;
    HRESULT SetParentRecord(IRecordBuffer* pRec) override;

    // A new session holding its first reference, which the caller owns.
    static CComPtr<CVANTRELUser> Create();

    // Runs once the last reference is gone, before the destructor (the reference count then reads
    // kFinalReleaseCount): deletes the default connection.
    void FinalRelease();
    // The lifecycle trace line of the event (kTraceLoginSucceeded, kTraceDestroyed) with the
    // session number and the current reference count, written (code 0) only while the session's
    // test level is not 0.
    static constexpr int kTraceLoginSucceeded = 1;
    static constexpr int kTraceDestroyed = 2;
    void TraceLifecycle(int event) const;
    // The current reference count, which trace and log lines show.
    using ComObject::GetRefCount;

    // The session's number among the process's logins, drawn when the login has connected: the
    // first login of the process gets 0, in the web-server role (isWebServer not 0) 1.
    int GetSessionNumber() const override { return m_sessionNumber; }
    // The session object's current reference count, as trace lines show it.
    LONG GetReferenceCount() const override { return GetRefCount(); }
    // Whether the login has connected; a further Login then answers 0 at once.
    bool IsLoggedIn() const { return m_loggedIn; }

    // The session's configuration tree, or null until the login made it.
    Configuration* GetConfigurationTree() const { return m_configuration.get(); }
    // The session's menu-command table, or null until the login made it.
    CMenuCommands* GetMenuCommands() const override { return m_menuCommands.get(); }
    // The session's object model, or null until the login made it. The session owns it (deleted
    // by the destructor); the object model registers itself here when it is made and clears the
    // pointer when it goes.
    CObjectModel* GetObjectModel() const override { return m_objectModel; }
    void SetObjectModel(CObjectModel* objectModel) override { m_objectModel = objectModel; }
    ITypeModel* GetTypeModel() const override;
    CDTY_VTL* GetDty() const override;
    // The application object that made the session, or null. The session holds a counted
    // reference to it until its end, so the object outlives the client's own release of it.
    IUnknown* GetApplication() const { return m_application; }
    // Keeps the object (null: none), releasing the one held before.
    void SetApplication(IUnknown* application) { m_application = application; }
    // The session's start options, split into arguments: element 0 is the program module of the
    // process, then the words of the text.
    SplitCmdLine& GetStartOptions() { return m_startOptions; }
    // Splits the text (null: empty) into the start options, replacing earlier ones; the start-up
    // environment reads them once.
    void SetStartOptions(const char* text) { m_startOptions.Split(text ? text : ""); }

    // The start-up environment (session/startup_environment.cpp), built once per session as the
    // login's first step: the process environment, the built-in variables, the start options,
    // the program paths, the text search path, the application role and the ini file "vantrel.ini"
    // (which replaces an ini file handed over before). It never fails; a second call does nothing.
    void InitStartupEnvironment();
    // Fills PRGPATH and DATPATH from the registry's product keys when they are blank, exports
    // both and sets VTLPFAD. Without a registry value PRGPATH becomes this module's directory.
    void SetProgramPaths();
    // The computer id, made on first use: the computer name, the session number when it is not
    // 0, and SESSIONNAME when that is not blank; empty (and logged, 2106) when the name cannot be
    // had.
    std::string& GetComputerID();
    // The session's application role, or null before the start-up environment made it.
    CApplicationRole* GetApplicationRole() const override { return m_applicationRole.get(); }
    // Login tokens and the client's restart (session/login_tokens.cpp, session/client_restart.cpp).
    // A token is the password cipher's text of "<time made, seconds since 1970><length of the
    // name, two digits><name><checksum, two hexadecimal digits>"; it logs its user in without a
    // password, so no token is logged or traced. The time is the token clock's
    // (session/token_clock.h). While users other than its owner may read the key file, building
    // and checking give -1 and log one line naming the file (code 2).
    // 0 and the token of the name (token unchanged otherwise); -1 blank name; -3 a name of more
    // than 99 characters; else the cipher's failure code.
    static int BuildLoginToken(const char* name, std::string& token);
    // 0 and the token's name; -5 blank token; the cipher's failure code (-1 for a text that is no
    // cipher text); -1 wrong checksum; -2 a length field of 0 or not two digits; -3 a length field
    // that does not match the text; -4 made more than maxAge seconds ago, or later than now.
    static int DecodeLoginToken(const char* token, std::int64_t maxAge, std::string& name);
    // The restart window in minutes: TryJobServerRestart_Time, 720 when unset or negative, else
    // at least 10 and at most 10080.
    int TryJobServerRestart_Time() const;
    // DecodeLoginToken within the restart window; a token that decodes still gives -4 unless
    // this installation recorded it for a restart and it was not used before (the check uses it
    // up; session/restart_records.h). The name as a wide text.
    int CheckRestartToken(const char* token, std::u16string& name) const;
    // DecodeLoginToken within 120 seconds; the name as a wide text.
    int CheckAutologinToken(const char* token, std::u16string& name) const;
    // The automatic-login id: BuildLoginToken of the session's user id.
    int GetAutologinID(std::string& token) override;
    // The start-option line followed by " -restart=" and a new token of the session's user id,
    // recorded for the restart (a last "-restart=" word of the line is dropped): 0; else the
    // token's failure code, or -1 when the token cannot be recorded, and the line without token.
    int BuildRestartArgument(std::string& line);
    // Asks the client to restart with the restart argument, only while the role's job server
    // runs: "QUITVANTREL" first (argument "") unless quitAfter, "RESTARTVANTREL", then
    // "QUITVANTREL" with "1" when quitAfter. True when the client accepted the restart; a restart
    // argument that cannot be built, or a client that does not know the command (-999), is
    // logged with 1000.
    bool RestartClient(bool quitAfter) override;
    // The test mask: the number last assigned to _QEL_TEST_ in the session's environment.
    int GetTestMask() const override { return m_environment.GetTestLevel(); }
    // Whether the start options asked for the job server to start ("-JOBSERVER=START").
    bool IsJobServerStart() const { return m_jobServerStart; }
    CPerformanceManager& GetPerformanceManager() override { return m_performanceManager; }
    // The nesting depth of public-function calls: the function tables raise it before each
    // call and lower it after; DecCallDepth never goes below 0.
    int GetCallDepth() const override { return m_callDepth; }
    void IncCallDepth() override { ++m_callDepth; }
    void DecCallDepth() override {
        if (m_callDepth > 0)
            --m_callDepth;
    }
    // The flag a running per-record enumeration tests after each record: 1 when the user asked
    // to break it, else 0; any value other than 0 sets it to 1.
    int GetBreakEnum() const override { return m_stopEnumeration; }
    void SetBreakEnum(int set) override { m_stopEnumeration = set != 0 ? 1 : 0; }

    // The session's cache of record keys by text (document file names; session/key_cache.cpp):
    // the text is upper-cased and loses its trailing blanks before use. FindCachedKey: true and
    // the key when present. CacheKey stores the key without its trailing blanks, replacing an
    // entry of the same text; RemoveCachedKey removes the text's entry when there is one.
    bool FindCachedKey(const std::string& text, std::string& key) const override;
    void CacheKey(const std::string& text, const std::string& key) override;
    void RemoveCachedKey(const std::string& text) override;

    // The session's table of built-in public functions (functions/builtins/internal_public_func.h),
    // made with the session and owned by it, as the function list it fills; never null.
    CPublicFuncList* GetInternalFunctions() const override;
    // The registry of named maps of the table's "___Map" (NamedMap::ForUser), or null.
    INamedMaps* GetNamedMaps() const override;
    // The built-in function list by name: CallInternalFunction the function's result (99 for an
    // unknown name), FindInternalFunction whether the name is known, CheckInternalFunctionCondition
    // the function's condition state (-117 for an unknown name).
    int CallInternalFunction(VTL_DB_WD* context, const char* name, const char* argument,
                             const char* text) override;
    bool FindInternalFunction(const char* name) const override;
    int CheckInternalFunctionCondition(VTL_DB_WD* context, const char* name,
                                       const char* argument) override;
    // Writes the built-in functions, the condition and expression functions and the object
    // model's modules to the file (replaced): 0; -1 and an error-log line when it cannot be opened.
    int DumpFunctions(const char* path) override;

    // Calls a function by name in a working-data context (argument and text may be null): the
    // function's result through the object model; -117 while the session has none.
    int DispatchFunction(VTL_DB_WD* context, const char* name, const char* argument,
                         const char* text) override;
    // Whether a function of that name can be called in the context: false while the session has
    // no object model.
    bool FunctionExists(VTL_DB_WD* context, const char* name) override;
    // Only a key that is a plain decimal number is looked up: it goes into the criteria of
    // database statements (session/vantrel_user_com_calls.cpp).
    ElementLookup LookUpElement(VTL_DB_WD* context, const char* key) override;

    // The product text of an id: 0 headline, 2 version text, 3/13/113/1113 the registry keys of
    // the current and three older product generations (newest first), 6 the configuration
    // editor's name, 7 the interface version, 10 the executable path; any other the product name.
    std::string GetProductInfo(int id) const override;

    // The session's environment dictionary.
    QELENV& GetEnvironment() override { return m_environment; }
    // The value of the session variable, empty when it is unset.
    std::string GetEnvString(const char* name) const override;
    // A new heap text (the caller frees it): the text with its "$" references expanded by the
    // environment.
    char* SubstituteEnv(const char* text) const override;
    // The text run through the normal substitution list (failed when a call in it failed), also
    // for a line of the kind that is then run; new heap texts (the caller frees them), or null
    // when the list gives no text (a null text): the text run through the database-specific or
    // the text-dictionary substitution list for the working-data context.
    SubstitutionResult SubstituteFunctions(VTL_DB_WD* context, const char* text) override;
    SubstitutionResult SubstituteFunctions(VTL_DB_WD* context, const char* text,
                                           SubstLineKind kind) override;
    char* SubstituteDBSpec(VTL_DB_WD* context, const char* text) override;
    char* SubstituteUtex(VTL_DB_WD* context, const char* text);
    // The session's substitution lists (owned by the session, made with it): the normal list,
    // the database-specific list and the text-dictionary list.
    SubstFuncList& GetSubstFuncListNormal() { return *m_substFuncListNormal; }
    SubstFuncList& GetSubstFuncListDBSpec() { return *m_substFuncListDBSpec; }
    SubstFuncList& GetSubstFuncListUTex() { return *m_substFuncListUTex; }
    // The database trace mask: the integer value of _DB_TRACE_, 0 when unset.
    int GetDBTraceFlags() const override;

    // The session's ini file, or null. The session owns it; replacing it also re-points the
    // database access item when that pointed to the one replaced.
    IniFile* GetIniFile() const override { return m_iniFile.get(); }
    void SetIniFile(std::unique_ptr<IniFile> ini);

    CDatabaseAccessItem& GetDatabaseAccessItem() override { return m_databaseAccessItem; }
    // The connection list, with this session recorded as its owner.
    CConnectionList& GetConnectionHandles() override;

    // Stores the user id (code page 1252) as the session's user id and sets the read-only
    // session variable USERID to it.
    void SetUserID(const char16_t* userId) override;
    // The session's user id and full user name; empty until the login fills them.
    std::string& GetUserIDRef() override { return m_userID; }
    std::string& GetFullUserNameRef() override { return m_fullUserName; }

    // The text of a message id (a leading "#Tx" or "Tx" removed) from the session's text
    // dictionary; the id itself when the dictionary has no such text, "empty Utex-Id" for a
    // blank id.
    std::string GetUtexText(const char* id) const override;
    // A new heap text (freed with mem_free) in which every "#Tx" text id that the session's text
    // dictionary knows is replaced by its text; unknown ids stay as written. Null for an empty
    // text.
    char* ExpandUtexTexts(const char* text) const override { return m_texts.Expand(text); }
    // Writes every loaded text dictionary to the stream, or to "tex_log.tmp" when it is null.
    void DumpUtexTexts(std::FILE* stream, int entries) const;

    // The user's environment (session/user_environment.cpp). Runs the environment statements
    // (nothing for a blank text) for the user's own user-administration record through
    // ___ForRela; what they give is not the caller's concern.
    void LoadUserAdministrationEnvironment(const char* statements);
    // Writes the rows of the session's configuration table to the file, one tab-separated line
    // each: true when written; false before the login made the configuration.
    bool DumpConfiguration(const char* fileName) override;

    // Root views (session/root_views.cpp), looked up among the view definitions of the session's
    // configuration. Whether a view of that name is defined: false for a blank name and before
    // the login.
    bool ViewExists(const char* name) override;
    // The session's named selections and named record buffers, made with the session and
    // deleted after the destructor's steps; never null.
    NamedSelection* GetNamedSelections() override { return &m_namedSelections; }
    NamedSelection* GetNamedSelectionRegistry() override { return &m_namedSelections; }
    NamedRecordBuffer* GetNamedRecordBuffers() override { return &m_namedRecordBuffers; }
    // ROOTVIEW_WEB becomes the first defined view of RootView_Web_User, RootView_Web_Group, the
    // ROOTVIEW_WEB attribute of the entity type QEL.USER, RootView_Web_Default, "WebRootView" and
    // "RootView"; empty when none is defined.
    void SetWebRootView();
    // ROOTVIEW_WIN stays when it names a defined view; else it becomes "RootView" when only that
    // is defined, otherwise "RootViewQXV5".
    void SetWinRootView();
    // The view definition named by ROOTVIEW_WEB (web-server role) or ROOTVIEW_WIN, super
    // components included; null when there is none.
    CComPtr<IConfigurationComponent> GetRootViewComponent();
    // The HRESULT of asking the component for its child "Header".
    static HRESULT HasHeaderChild(IConfigurationComponent* component);

    // The client's callback (no reference added), or null.
    IUserInteraction* GetUserInteraction() const { return m_userInteraction; }
    bool HasUserInteraction() const override { return m_userInteraction != nullptr; }
    // Holds a reference to the callback (null: none), releasing the one held before.
    void SetUserInteraction(IUserInteraction* callback) { m_userInteraction = callback; }

    // The record of the last process the session started, made on first use with the session's
    // environment; null only when it cannot be made. The session and the watchdog thread share it.
    LastCreatedProcess* GetLastCreatedProcess() override;
    // The client view the last menu command started from, to focus a record it inserts
    // (session/last_active_view.h).
    LastActiveViewBeforeInsert& GetLastActiveView() override { return m_lastActiveView; }
    // Calls the client's Command (the current directory kept): its result; -1 without a client
    // callback or when the call fails, except that a -999 the client set is returned as it is.
    LONG UICommand(IVantrelFolder* folder, IVantrelSelection* selection, IRecordBuffer* record,
                   const char* command, const char* argument) override;

    // Shows a message box through the client and returns the button pressed; -1 without a
    // client callback, when the client sets no answer, and in an unattended session (a running
    // job server or the replicator), which logs the box with 10010 instead.
    LONG UIMessageBox(const char* message, const char* title, LONG type) override;
    // printf-style message (at most 8191 characters) in a task-modal box titled with the product
    // headline: with a stop icon (error) or an information icon. With a running job server, in
    // the replicator and in a session started by a client restart the text goes to the error log
    // (10010 error, 10011 information) and nobody is asked.
    __attribute__((format(printf, 2, 3))) void ErrorMessageF(const char* format, ...) override;
    __attribute__((format(printf, 2, 3))) void InfoMessageF(const char* format, ...) override;

    // The other wrappers of the client's callback. Texts are ANSI and null is taken as "".
    // OpenArchive, CloseArchive, EditRecord, SetStatusBar: the HRESULT; -1 without a callback.
    HRESULT UIOpenArchive(const char* guiConfigName, IRecordBuffer* record) override;
    HRESULT UICloseArchive(IViewBase* view) override;
    HRESULT UIEditRecord(const char* title, const char* configName, IRecordBuffer* record,
                         bool modal) override;
    HRESULT UISetStatusBar(const char* statusText, const char* dbObject, const char* userId,
                           bool connected) override;
    // The client's 0, 1 or 2; UI_ASKQ_ENUM_ERR without a callback or with a running job server.
    LONG UIAskQuestion(const char* labelDefault, const char* label2, const char* label3,
                       const char* question, const char* title) override;
    // answer holds the previous answer on entry. 1 with a non-blank answer, 0 with a blank or no
    // answer (answer emptied; also without a callback or with a running job server), -1 when the
    // call fails.
    int UIStringPromptX(const char* message, const char* title, const char* labelOk,
                        const char* labelCancel, std::string& answer);
    // UIStringPromptX with the dictionary's OK and Cancel labels.
    int UIStringPrompt(const char* message, const char* title, std::string& answer) override;
    // The chosen index (0 to count - 1) of the items; -1 otherwise. start is clamped to them;
    // a client that offers IUserInteraction2 is told that none is preselected when it was not
    // within them.
    LONG UIChoice(const char* const* items, int count, const char* title, const char* question,
                  LONG start) override;
    // flags: exactly one UI_FILE_DIALOG_FLAG. 0 and the chosen path, -1 for no or a blank path or
    // a failed call, -2 for wrong flags, -10 without a callback. The current directory is kept.
    LONG UIFileDialog(const char* path, const char* name, const char* extension,
                      const char* message, LONG flags, std::string& result);
    // 0 and the client's text ("" for none); -1 without a callback or when the call fails.
    LONG UISubstitute(IVantrelFolder* folder, IVantrelSelection* selection, IRecordBuffer* record,
                      const char* command, const char* argument, std::string& result) override;
    // The HRESULT; E_NOINTERFACE without a callback.
    HRESULT UINotifyAction(LONG action, BSTR dbName, LONG recordId) override;

    // Dialogs and client commands built on the wrappers.
    // 1 Yes or OK, 0 No (and any other answer), -1 Cancel, Abort, Retry or Ignore. The second
    // button is the default unless defaultButton is 1.
    int AskYesNoCancel(const char* message, int defaultButton) override;
    // Prompts with the buffer's text as the default: 1 and at most size - 1 characters of the
    // answer (buffer zero-filled), 0 (buffer zero-filled), -1 (buffer unchanged), -2 for a null
    // buffer or a size below 1.
    int StringPromptToBuffer(const char* message, char* buffer, int size) override;
    // A file dialog starting at the buffer's path: 0 and the path in the buffer; -1 for a null
    // buffer, a size below 1 or no path; -2 when the path does not fit (buffer unchanged); any
    // other result of UIFileDialog unchanged.
    int FileDialogToBuffer(char* buffer, int size, const char* message, LONG flags);
    int OpenFileDialog(char* buffer, int size, const char* message) override;
    int SaveAsDialog(char* buffer, int size, const char* message, bool confirmOverwrite) override;
    // Trims the name and gives it the extension (when one is given); 0 when that file does not
    // exist yet, else a save-as dialog decides. -2 when the extended name does not fit the buffer
    // (left as it was).
    int GetNewFileName(char* name, int size, const char* extension) override;
    // argument: NAME and an optional start path (plain or quoted). On 0 the session variable NAME
    // holds the chosen directory; -1 for an empty argument or name; else the dialog's result.
    int SelectDirectoryDialog(const char* argument, const char* message) override;
    LONG OpenJobServerDialog() override;
    void ShowJobServerStatus(const char* text) override;
    LONG OpenExtendedSearchDialog(const char* argument, IRecordBuffer* record) override;
    // The root view's "Header" test: E_FAIL while the session has no root view component.
    HRESULT CheckRootViewHeader();
    // Sends "ShowFolderStructure" with the root view's name and the number: its result, or the
    // failing HRESULT of CheckRootViewHeader.
    LONG ShowFolderBar(int number) override;
    // Sends "ShowFolderStructure" with "NavigationContainer " (in the web-server role the
    // "GUIViewName" of the root view's "Win2" when it has one), a blank and the number: its
    // result; 0, and nothing sent, when the web root view has no header.
    LONG ShowFolderStructure(int number) override;

    // Reports a caught database error once per OLE DB error record of the thread's current error
    // information (or once with the error's own texts when there are no records to be had)
    // through the channels that _DB_ERR_OUTPUT_ selects (default 1): bit 1 "dw_error.err" under
    // code, bit 2 a message to the user and "dw_error.err", bit 4 the debugger output. Returns 0,
    // E_FAIL (an E_FAIL error whose description is no "unknown error") or 1 (a record could not
    // be read); throws nothing. The form with a connection entry ignores the entry.
    HRESULT ReportComError(const _com_error& error, int code) override;
    HRESULT ReportComError(const _com_error& error, int code, CConnectionBase* entry) override;
    // Reports the description and source of the thread's current error information (after a
    // failing result was thrown as a long) through the same channels; nothing when there is none.
    void ReportErrorInfo(int code) override;
    std::uint64_t GetDatabaseFailureCount() const override;

    // Login and passwords (session/user_login.cpp, session/user_passwords.cpp). The login name
    // (SetName: a copy, null as empty) and the autologin-token flag are given before the login; the
    // login makes the default connection "QELDefaultConnection", which lives as long as the
    // session. The password text is the user table's cipher text (never a typed password); the full
    // name and the active group are published as read-only FULL_USERNAME and ACTIVE_GROUP.
    void SetName(const char16_t* name);
    void SetAutoLoginToken(bool set) { m_autoLoginToken = set; }
    // The login (session/user_login.cpp): connects and authenticates (the automatic-login marker
    // as the password asks for a login without one, session/autologin_marker.h), refuses denied
    // client kinds, then builds what the session owns and writes the login event last. 0 (also at
    // once for a session already logged in), 0x50000001 (no connection information), 0x50000002
    // (account expired), 0x50000003 (login refused), 0x50000004 (the configuration cannot be
    // initialised or read) or 0x50000005 (no user profile name).
    HRESULT Login(BSTR password);
    // The default connection, or null before the login made it.
    CVantrelConnection* GetDefaultConnection() const { return m_defaultConnection.get(); }
    void SetFullUserName(const char16_t* name) override;
    void SetActiveGroup(const char16_t* group) override;
    void SetUserPassword(const char* password) override;
    std::string& GetUserPasswordRef() override { return m_userPassword; }
    std::string& GetActiveGroupRef() override { return m_activeGroup; }
    // The user's own password change: *result 0 done, -1 not (a null result is allowed); S_OK.
    HRESULT ChangePassword(BSTR oldPassword, BSTR newPassword, LONG* result) override;
    // The database password change: *result -1 without a connection, else the change's status
    // (0 done, -2 no password file configured); the change's HRESULT; E_POINTER for no result.
    HRESULT ChangeDbPassword(BSTR oldPassword, BSTR newPassword, LONG* result) override;

    // Record writes (session/kernel_rights.cpp, session/data_sync_queue.cpp). The kernel-rights
    // counter counts the living KernelRights guards; while it is above 0 the record rights checks
    // grant everything. The data-change notifications of the session's own writes wait in the
    // deferred list (guarded by m_dataSyncMutex) until the write is done: a write empties the
    // list (ClearDeferredDBDataSync), its connection queues one notification per changed row, and
    // once the write has succeeded FlushDeferredDBDataSync hands them, in order, to DBDataSync as
    // own writes of the record's entity type.
    std::atomic<int>* GetKernelRightsCounter() override { return &m_kernelRightsCounter; }
    bool HasKernelRights() const override;
    // Appends the notification while the defer flag is set and no job server runs; else nothing.
    void QueueDBDataSync(const std::string& baseTable, int action,
                         const std::string& keyWhere) override;
    // Nothing while a job server runs, the defer flag is clear or the list is empty; else starts
    // a new run (ClearSyncedBaseTables) and hands each notification to DBDataSync. The list
    // stays, and so do the notifications handled, which the journal run then skips.
    void FlushDeferredDBDataSync(const std::string& entityType) override;
    void ClearDeferredDBDataSync() override;
    // A copy of the deferred list.
    std::vector<DBDataSyncRequest> GetQueuedDBDataSync() const;

    // Data changes arriving (session/data_sync.cpp): from the change journal, a folder reset or
    // the replay of the session's own writes. The base tables handled in the current run and the
    // notifications already handled are guarded by m_dataChangeMutex.
    // Journals a folder reset of the base table on the default connection (unless skipJournal)
    // and hands the reset (action 4, empty key) to DBDataSync: 0, or -1 after a logged exception
    // or a journal row the database refused (the own folders are reset all the same).
    int ResetFolder(const std::string& baseTable, bool skipJournal) override;
    int StartJobServer(const char* jobTypeKeys) override;
    int StopJobServer() override;
    // Starts a new run: no base table counts as handled.
    void ClearSyncedBaseTables() override;
    // Forgets the notifications already handled, unless keep is set.
    void ClearClientDBDataSyncItems(bool keep) override;
    // Carries one change of a base-table row (action 1 delete, 2 insert, 3 update, 4 reset
    // folders; the session's own write or not, with the written record's entity type) to the open
    // folders. With DBSYNC_INTERVAL above 0 a change that is no own write and was handled since
    // the last clearing is skipped. The first change of a base table in a run forgets the cached
    // selections of the views of the folders that read it. A reset resets those folders; any
    // other change adds a run-once data-sync task for each of them that takes it (one that has
    // cached records or, for an insert or update, a configured folder type; of the record's
    // entity type or an ancestor unless IgnoreEtypeOnDBDataSync is above 0; not excluded), in the
    // priority queue for own writes, else in the normal queue. A failing folder is logged (2128)
    // and the next one handled. Throws nothing.
    void DBDataSync(const std::string& baseTable, int action, const std::string& key, bool ownWrite,
                    const std::string& entityType) override;
    // Copies of the base tables handled in this run and of the texts ("<base table>_<action>_
    // <key>") of the notifications already handled.
    std::set<std::string> GetSyncedBaseTables() const;
    std::set<std::string> GetClientDBDataSyncItemsDone() const;

    // The session's folders (session/session_folders.cpp), made from their names on first use by
    // CVantrelFolder::GetFolder and kept by upper-cased name until the session ends, a folder that
    // cannot be made ready too (it answers null for the rest of the session). m_foldersMutex
    // (recursive: a folder on a view opens its base tables' folders while it is made) guards
    // m_folders.
    // The ready folder of that name (no reference added), or null; no login check.
    CVantrelFolder* GetFolderByName(const std::string& name) override;
    // The open folders by upper-cased name, and the lock that guards them.
    std::map<std::string, CComPtr<IVantrelFolder>>& GetFolderMap() override { return m_folders; }
    std::recursive_mutex& GetCriticalSection() override { return m_foldersMutex; }

    // The session's interval tasks, run by DbDatasync on the client's thread only.
    CIntervalTaskList& GetIntervalTaskList() { return m_intervalTaskList; }
    // (Re)creates the data-sync task (session/db_data_sync_task.cpp): DBSYNC_INTERVAL (default
    // 30000; 0 in the web-server role; a non-zero value outside 500 to 3600000 becomes 10000) is
    // written back, a temporary default connection records the journal's newest entry, the
    // "ONEDATASYNC" tasks go, and a positive interval adds a "DATASYNC" task to the normal queue
    // (one there already stays). RemoveDBDataSyncTask removes every "DATASYNC" task.
    void SetupDBDataSyncTask();
    void RemoveDBDataSyncTask();
    // Removes the job server's polling task, whose watchdog is joined with it (session's end).
    void EndJobServer();

    // The status front, made with the session.
    STATUS* GetStatus() override { return &m_status; }
    // Element links (session/session_links.cpp). The session's LinkElement lives as long as the
    // session and reads its link table on first use.
    LinkElement& GetLinkElement() override { return m_linkElement; }
    IRelationshipTypes* GetRelationshipTypes() override;
    // LinkElement::GetRelationshipIds of the session's LinkElement.
    BSTR GetRelationshipIds(IRecordBuffer* record, const WCHAR* childType) override;
    // The replication-state object: made by the constructor, deleted by the destructor (null
    // only after that step).
    ReplicationInfo* GetReplicationInfo() const override { return m_replicationInfo.get(); }
    // Reads RELATIONSHIP_TYPE on a temporary "QELDefaultConnection" into a new terminated array;
    // false (entries null) when the connection cannot be made or the read fails.
    bool ReadLinkTable(RelationshipTypeArray& entries) override;

    // Database utilities of the scripts (session/session_db_utils.cpp); none lets an exception
    // out. DBUtilsReconnect makes a connection on the context's folder's handle live again and,
    // when it is, tells the user (GUI1451) and runs DBUtilsSync mode 2: 0; -1 without a folder
    // object, when the connection is still not alive, or after an exception. DBUtilsSync
    // (context may be null): 1 or 101 reload the context's record and notify the client (3 or
    // 103 done, 1 gone); 2 clear the selection cache and notify 10; 3 clear every folder's
    // record cache and the selection cache, set the defer flag, drop the "ONEDATASYNC" tasks,
    // move the journal start to its newest entry and notify 10; 4 clear the caches without
    // notice; 10 clear, 11 set the defer flag; other modes nothing. 0, or -1 after an exception.
    int DBUtilsReconnect(VTL_DB_WD* context) override;
    int DBUtilsSync(VTL_DB_WD* context, int mode) override;
    // Sets OWNER, OWNER_GROUP and WORLD_GROUP of the context's record from the texts (empty:
    // left; substituted with the context) and RIGHTS to (RIGHTS, or the entity type's default
    // bits when 0, OR setMask) AND NOT clearMask, then writes the record unless kernel rights
    // are raised (session/session_rights.cpp). 0 done; 1 no O right for an owner, 2 no G right
    // for a group, 3 no A right for a mask (nothing changed); 4 a field could not be set
    // (nothing written); -1 the write failed or there is no context.
    [[nodiscard]] int setRights(VTL_DB_WD* context, const char* owner, const char* ownerGroup,
                                const char* worldGroup, std::uint32_t setMask,
                                std::uint32_t clearMask) override;
    // Appends the names of the entity types with a "Description" symbol; their number (0 before
    // the login).
    int GetElementTypeNames(std::vector<CComBSTR>& names);
    // One statement, and one stored procedure call, on a temporary connection of the context's
    // folder's handle, closed on every path (session/session_sql.cpp). ExecuteSQLCommand runs on
    // the default connection when the context names no folder: 0, or -1 for an empty statement, a
    // named folder that cannot be had, no connection or a refused statement.
    // ExecStoredProcedure chooses the run by the call text's beginning (case counts) and gives
    // the result as a new heap text (str_free), "qel_generate_qelkey" the new key as "%f"; null
    // for an empty call, no folder or connection, a failure or an empty result. ExecStoredFunction
    // runs the shared stored-procedure call with the arguments bound apart: its result text (empty
    // for an empty result), failed for an empty name, no folder or connection, or a failure.
    int ExecuteSQLCommand(VTL_DB_WD* context, const char* statement) override;
    // The bulk load of a package data file (session/session_import.cpp).
    int RunImportCommand(const char* dataFile, const char* schemaFile) override;
    char* ExecStoredProcedure(VTL_DB_WD* context, const char* callText) override;
    ReadResult<std::string> ExecStoredFunction(VTL_DB_WD* context, const std::string& name,
                                               const std::vector<std::string>& arguments) override;

    // Groups (session/session_groups.cpp), from the session variables ACTIVE_GROUP, ALL_GROUPS
    // and ADDITIONAL_GROUPS. The texts are the variables' values, empty when unset.
    std::string GetActiveGroupText() const;
    std::string GetAllGroupsText() const;
    std::string GetAdditionalGroupsText() const;
    // Whether ALL_GROUPS contains ADMINISTRATORS anywhere (case counts).
    bool IsAdministrator() const override;
    // Appends the parts of ALL_GROUPS between its "." (empty parts too, untrimmed; none when it is
    // empty or unset) to the list; the list's size afterwards.
    int GetAllGroupsList(std::vector<std::string>& groups) const override;
    // Fills the group set anew from ALL_GROUPS: split at ",", "." and ";" (quoted pieces hold
    // together and lose their quotes), trimmed, upper-cased, empty parts dropped.
    void LoadGroups();
    // Whether one of the names (separated by ",", ".", ";" or blanks; case ignored) is in the
    // group set; false for a null or empty text.
    bool IsInGroup(const char* names) const override;

    // The session's selection cache, made on first use with GetSelectionCacheCapacity's
    // capacity (once, under a lock: readers reach it from their threads); never null.
    CSelectionCache* GetSelectionCache() override;
    // The capacity a new selection cache gets: SELECTION_CACHE_LEN when it is a whole number
    // from 0 to 2000, else 200.
    int GetSelectionCacheCapacity() const;

    // The session's procedure call stack (types/proc_callstack.h), made with the session; null
    // only once the destructor's steps have ended it.
    PROC_CALLSTACK* GetProcCallStack() const override { return m_procCallStack.get(); }

    // The defer flag (initially set): while it is set, the notifications of the session's own
    // writes are held back until the write is done; WriteLog clears it while it inserts a row.
    bool IsDeferringDBDataSync() const override { return m_deferDBDataSync; }
    void SetDeferDBDataSync(bool set) override { m_deferDBDataSync = set; }

    // A new reference to a component of the user's configuration profile ("QEL:vuv"), or null:
    // "Root" (exact) is the profile root, any other name its child of that name (super components
    // included). Null for a null or empty name, before the login and for a missing component;
    // the wide form is null too for a name outside code page 1252. Throws nothing.
    CComPtr<IConfigurationComponent> GetConfigComponent(const char* name) override;
    CComPtr<IConfigurationComponent> GetConfigComponentW(const char16_t* name);

    // The event log (session/event_log.cpp). The filter decides which events are written.
    // WriteLog writes one row of the folder VTL_LOG for the event, taking over the record of the
    // context when it is a working-data context with a record (context and text may be null):
    // 0 written; 1 the event is disabled or a row is being written; -1 logging is off or the
    // folder is missing; -2 no record buffer for the folder; -3 the insert failed. LogWrite does
    // the same for an event name (case counts; a new name becomes a new event).
    CLogEventFilter& GetLogEventFilter() { return m_logEventFilter; }
    [[nodiscard]] int WriteLog(VTL_DB_WD* context, int eventId, const char* text) override;
    [[nodiscard]] int LogWrite(VTL_DB_WD* context, const char* eventName,
                               const char* text) override;
    bool IsLogEventEnabled(int eventId) const override {
        return m_logEventFilter.IsEnabled(eventId);
    }
    // True while a log row is being written: record writes then write no log rows of their own.
    bool IsWritingLog() const override { return m_logEventFilter.IsWriting(); }

    // The XML export (session/session_export.cpp): the current data document, owned by the
    // session; NewExportXmlDoc deletes the one before (its file ends without the closing tags)
    // before it makes the new one.
    IExportXmlDoc* GetExportXmlDoc() override { return m_exportXmlDoc.get(); }
    IExportXmlDoc* NewExportXmlDoc(const char* fileName) override;

protected:
    // Answers IID_ISession with the session's server-side interface besides its COM interfaces.
    void* FindInterface(REFIID iid) override;

private:
    CVANTRELUser();
    ~CVANTRELUser() override;
    // The destructor's steps, with the step that is running in pos.
    void RunDestructorSteps(int& pos);
    // Saves the configuration changes the session kept for its end. One that cannot be saved is
    // lost: told to the user and logged with the reason (2128), and the end goes on.
    void SaveConfigurationAtEnd();
    void ReleaseFolders(int& pos);
    // Takes the next session number from the process's login counter.
    void DrawSessionNumber();
    // The login's connect and admission (session/user_login.cpp): the automatic-login decision,
    // the connect, the connection list's names, the role and the deny masks; 0, 0x50000002 or
    // 0x50000003.
    HRESULT ConnectAndAdmit(BSTR password);
    // What the login builds once the user is admitted, up to the login event: 0, 0x50000004 or
    // 0x50000005.
    HRESULT BuildSession();
    // The start-up environment's handling of one start-option word (the tokens of "-RESTART="
    // words are collected, to be checked once all words are read), and of the word "-e" file.
    void ApplyStartOption(const char* word, std::vector<std::string>& restartTokens);
    void RunEnvironmentFile(const char* word);
    // Binds the session's text dictionary to the expansion of the search-path text.
    void OpenTexts(const char* searchPath);

    void ReportOneError(int output, int code, const _com_error& error, const std::string& source,
                        const std::string& description);
    void ShowMessage(const std::string& text, LONG type, int logCode);
    // Whether the wrappers must not ask a person: a running job server (and for message boxes
    // also the replicator).
    bool IsJobServerRunning() const;
    bool IsReplicatorRole() const;

    // The start-up environment sets the restart and job-server-start flags from the start
    // options, builds the computer id and marks itself done; the login sets m_loggedIn and the
    // session number once it has connected.
    bool m_restart = false;
    bool m_jobServerStart = false;
    std::u16string m_restartName;                  // the login name of an accepted restart token
    std::map<std::string, std::string> m_keyCache; // upper-cased, right-trimmed text to key
    bool m_loggedIn = false;
    int m_sessionNumber = 0;
    std::string m_computerID;
    bool m_startupEnvironmentDone = false;
    QELENV m_environment;
    // Made after the environment, in this order; they go in the reverse order, after the
    // destructor's steps.
    std::unique_ptr<SubstFuncListNormal> m_substFuncListNormal;
    std::unique_ptr<SubstFuncListDBSpec> m_substFuncListDBSpec;
    std::unique_ptr<SubstFuncListUTex> m_substFuncListUTex;
    // Made after the substitution lists and gone before them.
    std::unique_ptr<CInternalPublicFunc> m_internalFunctions;
    // Made after the built-in functions, in this order, and gone before them.
    NamedRecordBuffer m_namedRecordBuffers{this};
    NamedSelection m_namedSelections{this};
    std::unique_ptr<IExportXmlDoc> m_exportXmlDoc;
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
    std::recursive_mutex m_foldersMutex;
    std::map<std::string, CComPtr<IVantrelFolder>> m_folders; // m_foldersMutex
    session::FolderBaseTableIndex m_folderIndex;              // m_foldersMutex
    // Declared after the folder map: the tasks name folders of it, so they go first.
    CIntervalTaskList m_intervalTaskList;
    std::atomic<int> m_kernelRightsCounter{0};
    mutable std::mutex m_dataSyncMutex;
    std::vector<DBDataSyncRequest> m_queuedDBDataSync; // m_dataSyncMutex
    bool m_deferDBDataSync = true;
    std::mutex m_selectionCacheMutex; // guards the making of m_selectionCache
    std::unique_ptr<CSelectionCache> m_selectionCache;
    mutable std::mutex m_dataChangeMutex;
    std::map<std::string, bool> m_syncedBaseTables;        // m_dataChangeMutex
    ClientDBDataSyncItemsDone m_clientDBDataSyncItemsDone; // m_dataChangeMutex
    // Statuses and element links.
    STATUS m_status{this};
    LinkElement m_linkElement{this};
    std::unique_ptr<ReplicationInfo> m_replicationInfo;
    // Login and passwords. The default connection is declared last: it goes before the
    // connection list whose entry it uses.
    std::u16string m_loginName;
    bool m_autoLoginToken = false;
    std::string m_userPassword;
    std::string m_activeGroup;
    std::unique_ptr<CVantrelConnection> m_defaultConnection;
    // Made by the login; pending changes are saved when the session ends.
    std::unique_ptr<Configuration> m_configuration;
    std::unique_ptr<CMenuCommands> m_menuCommands;
    CObjectModel* m_objectModel = nullptr; // owned; see GetObjectModel
    CComPtr<IUnknown> m_application;
    std::unique_ptr<CApplicationRole> m_applicationRole;
    SplitCmdLine m_startOptions;
    LastActiveViewBeforeInsert m_lastActiveView{this};
    int m_callDepth = 0;
    CPerformanceManager m_performanceManager;
    bool m_dataSyncRunning = false; // keeps a data-change run from entering itself
    std::set<std::string> m_groups; // upper-case names from ALL_GROUPS
    CLogEventFilter m_logEventFilter;
    bool m_loginCompleted = false; // the login ran to its end: the logout row is written
    int m_stopEnumeration = 0;
    std::unique_ptr<PROC_CALLSTACK> m_procCallStack;
};

// Writes the text as one line of the database trace; the callers decide whether tracing is on.
void DBTraceText(const char* text);
