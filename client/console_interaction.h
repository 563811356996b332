#pragma once
// ConsoleInteraction: the console client's IUserInteraction and IUserInteraction2. Every call but
// Substitute and NotifyAction prints what it is asked (one line per question, the choices
// indented) and answers. Without an input stream each question takes its default and the line
// says which ("(default: Yes)"); with one, an answer line is read per question, and an empty
// answer takes what the line says ("(empty: Yes)"); a message box or a list asks again for an
// answer that is none of theirs. A default is what the module preselected (a list without a
// preselection is cancelled).
// Calls may come from any thread (the job server's watchdog among them): they run one at a time
// under the object's lock.

#include "interfaces/user_interaction.h"
#include "interfaces/vantrel_user_interface.h"
#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"

#include <functional>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>

class ConsoleInteraction
    : public platform::com::ComObject<ConsoleInteraction, IUserInteraction, IUserInteraction2> {
public:
    // Prints to out; reads answers from in when it is not null (interactive). versionText is the
    // answer to the substitution "GETVERSION". Both streams must outlive the object.
    static CComPtr<ConsoleInteraction> Create(std::ostream& out, std::istream* in,
                                              std::string versionText);

    HRESULT OpenArchive(BSTR GUIConfigName, IRecordBuffer* pIRecBuf) override;
    HRESULT CloseArchive(IViewBase* pIView) override;
    HRESULT EditRecord(BSTR pTitle, BSTR pCfgName, IRecordBuffer* pIRecBuf,
                       VARIANT_BOOL modal) override;
    HRESULT SetStatusBar(BSTR statusText, BSTR DBobject, BSTR UserID,
                         VARIANT_BOOL isConnected) override;
    // The id of a button of the type's set, named by its word or its first letter (case ignored);
    // an empty answer takes the button the type marks as default, any other is asked again.
    HRESULT MessageBox(BSTR message, BSTR Title, LONG Type, LONG* retval) override;
    // 0, 1 or 2 (by number or a label's first letter); default 0.
    HRESULT AskQuestion(BSTR labelDefault, BSTR label2, BSTR label3, BSTR question, BSTR Title,
                        UI_ASKQ_ENUM* retval) override;
    // A line; default the previous answer that retval holds.
    HRESULT StringPromptX(BSTR message, BSTR Title, BSTR labelOk, BSTR labelCancel,
                          BSTR* retval) override;
    // An index of the list; at a terminal an empty answer takes the start entry (the question
    // says which, or that it cancels when the start is no entry), "cancel" cancels (-1), and any
    // other answer that is no index of the list is asked again. With no one to answer
    // (not interactive, or the input has ended) only the entry the module preselected is taken,
    // and a list without one is cancelled (-1). A choice taken by default is answered -1 (none)
    // when the same list under the same title comes again at the next choice.
    HRESULT Choice(BSTR list, BSTR Title, BSTR question, LONG start, VARIANT_BOOL preselected,
                   LONG* retval) override;
    // The choice of a module that cannot say whether it preselected the start: none is taken as
    // preselected.
    HRESULT Choice(BSTR list, BSTR Title, BSTR question, LONG start, LONG* retval) override;
    // A path; default path and name joined when a name is given, else no answer.
    HRESULT FileDialog(BSTR path, BSTR Name, BSTR ext, BSTR Msg, UI_FILE_DIALOG_FLAG flags,
                       BSTR* retval) override;
    // Prints the command and answers 0; "SENDKEY" 1 (no such window), "SHELLEXECUTE" 31 (no
    // application for the document), "DDEEXEC", "DDEEXEC_SYNC" and "DDEEXEC_ASYNC" -1. The
    // commands of printers, password dialogs, reports, web views and the local file store
    // ("SetDefaultPrinter", "ChangeUserPW", "ChangeDBPW", "CALL_LL_Report", "ShowWebViewWindow",
    // "CopyFilesToLocal") and the job-server dialog ("OpenDlgJobserver") answer -1 with a line
    // that says the terminal cannot do them; before the report's line the record and the
    // selection the report was handed are listed as "vantrel select" lists records ("[client]
    // report record", "[client] report list"). Once ShowJobServerLines was called, the job
    // server's status ("STATUSMSGJOBSERVER") is printed as "[jobserver] <text>". The export
    // dialogs "ExportLinkDlg" and "ExportConfirmDlg" are shown and answered
    // (client/export_dialogs.h).
    HRESULT Command(IVantrelFolder* pIFolder, IVantrelSelection* pISelection,
                    IRecordBuffer* pIRecBuf, BSTR Command, BSTR Arg, LONG* retval) override;
    // "[client] action <action> on <folder> record <id>" as debug output (standard error, when
    // VANTREL_DEBUG_OUTPUT is set), or printed once ShowNotificationLines was called.
    HRESULT NotifyAction(LONG action, BSTR dbName, LONG RecID) override;
    // The version text for "GETVERSION", else an empty text; E_FAIL for "DDEREQUEST". Its line
    // goes to standard error, and only when VANTREL_DEBUG_OUTPUT is set: a desktop client shows
    // nothing for it.
    HRESULT Substitute(IVantrelFolder* pIFolder, IVantrelSelection* pISelection,
                       IRecordBuffer* pIRecBuf, BSTR Command, BSTR Arg, BSTR* retval) override;

    // After the session's call of the function: when the function ended before it handed over a
    // command the terminal cannot do (___SetPrinter, ___ShowWebViewWindow or ___CopyFilesToLocal
    // without an argument), the line that says the terminal cannot do it.
    void EndCall(const std::string& function);
    // The job server's status lines from now on as "[jobserver] <text>".
    void ShowJobServerLines();
    // The notifications of changed records (NotifyAction) from now on as lines of the output,
    // not as debug output.
    void ShowNotificationLines();
    // Hands every client command and its argument to the observer (empty: none) after its line
    // was printed, under the object's lock: the observer must not call into the object.
    void SetCommandObserver(std::function<void(const std::string&, const std::string&)> observer);
    // The session whose folder "Folder_Root" a dialog uses when its command names no folder; not
    // held (the session owns this object).
    void SetUser(IVantrelUser* user);

private:
    ConsoleInteraction(std::ostream& out, std::istream* in, std::string versionText);

    void Print(const std::string& ansi);
    // The lines of a report's record and selection (each may be null).
    void PrintReportData(IRecordBuffer* record, IVantrelSelection* selection);
    // Prints the question line; interactive: reads the answer line (empty at the end of input),
    // else adds "(default: ...)" to the line and gives an empty answer.
    // The answer without the blanks it ends with, for answers that name a choice.
    std::string Ask(const std::string& question, const std::string& defaultText);
    // The answer as typed (only the line end taken off; a line of blanks alone is empty), for
    // answers that are texts: a name or folder typed with a blank at its end keeps it.
    std::string AskText(const std::string& question, const std::string& defaultText);

    std::mutex m_mutex; // one call at a time, whichever thread makes it
    std::ostream& m_out;
    std::istream* m_in; // null: not interactive
    std::function<void(const std::string&, const std::string&)> m_commandObserver;
    IVantrelUser* m_user = nullptr;
    bool m_jobServerLines = false;
    bool m_notificationLines = false;
    const std::string m_versionText;
    // Title and list of the last choice answered by default; empty once one was really asked.
    std::optional<std::string> m_defaultedChoice;
    // The last command refused as one the terminal cannot do, until EndCall.
    std::string m_refusedCommand;
};
