#pragma once
// What the session offers lower rooms of its client: message boxes, questions, client commands
// and notifications, through the client's callback. Without a callback, and where nobody may be
// asked (a running job server, the replicator), the answers are the documented failure values.
// Texts are ANSI; null is taken as "". Implemented by the session.

#include "platform/com/bstr.h"

#include <string>

class ILastActiveView;
struct IRecordBuffer;
struct IVantrelFolder;
struct IVantrelSelection;
struct IViewBase;

class ISessionInteraction {
public:
    // The button pressed; -1 without a callback, without an answer and in an unattended session.
    virtual LONG UIMessageBox(const char* message, const char* title, LONG type) = 0;
    // printf-style message boxes with a stop or an information icon (unattended: the error log).
    __attribute__((format(printf, 2, 3))) virtual void ErrorMessageF(const char* format, ...) = 0;
    __attribute__((format(printf, 2, 3))) virtual void InfoMessageF(const char* format, ...) = 0;
    // The client's Command: its result; -1 without a callback or when the call fails.
    virtual LONG UICommand(IVantrelFolder* folder, IVantrelSelection* selection,
                           IRecordBuffer* record, const char* command, const char* argument) = 0;
    // The client's OpenArchive of the GUI configuration for the record (may be null): its
    // HRESULT; -1 without a callback.
    virtual HRESULT UIOpenArchive(const char* guiConfigName, IRecordBuffer* record) = 0;
    // The client's CloseArchive of the view (null: its current one): its HRESULT; -1 without a
    // callback.
    virtual HRESULT UICloseArchive(IViewBase* view) = 0;
    // The client's EditRecord of the record in the named view: its HRESULT; -1 without a callback.
    virtual HRESULT UIEditRecord(const char* title, const char* configName, IRecordBuffer* record,
                                 bool modal) = 0;
    // The client's 0, 1 or 2; UI_ASKQ_ENUM_ERR without a callback or with a running job server.
    virtual LONG UIAskQuestion(const char* labelDefault, const char* label2, const char* label3,
                               const char* question, const char* title) = 0;
    // The client's text prompt with the dictionary's OK and Cancel labels; answer holds the
    // default on entry. 1 with a non-blank answer, 0 with a blank one or when nobody can be asked
    // (answer emptied), -1 when the call fails.
    virtual int UIStringPrompt(const char* message, const char* title, std::string& answer) = 0;
    // The client's choice among count items: the chosen index, -1 for none (also without a
    // callback and with a running job server). start is the preselected item; outside the items
    // none is preselected and the list starts at the nearest item.
    virtual LONG UIChoice(const char* const* items, int count, const char* title,
                          const char* question, LONG start) = 0;
    // The client's file dialog for an existing file, or its Save As dialog (with the question
    // before an existing file is replaced when confirmOverwrite), starting at the buffer's path:
    // 0 and the chosen path in the buffer, -1 cancelled or empty, -2 the path does not fit
    // (buffer unchanged), -10 without a callback.
    virtual int OpenFileDialog(char* buffer, int size, const char* message) = 0;
    virtual int SaveAsDialog(char* buffer, int size, const char* message,
                             bool confirmOverwrite) = 0;
    // Trims the name and gives it the extension (when one is given); 0 when that file does not
    // exist yet, else the Save As dialog with the question before replacing decides (-1
    // cancelled or empty); -2 when the name does not fit the buffer.
    virtual int GetNewFileName(char* name, int size, const char* extension) = 0;
    // The client's Substitute: 0 and its text ("" for none); -1 without a callback or when the
    // call fails.
    virtual LONG UISubstitute(IVantrelFolder* folder, IVantrelSelection* selection,
                              IRecordBuffer* record, const char* command, const char* argument,
                              std::string& result) = 0;
    // The client's text prompt with the buffer's text as the default: 1 and at most size - 1
    // characters of a non-blank answer; 0 for a blank answer or when nobody can be asked (buffer
    // cleared); -1 when the call fails (buffer unchanged); -2 for no buffer or a size below 1.
    virtual int StringPromptToBuffer(const char* message, char* buffer, int size) = 0;
    // The HRESULT of the client's NotifyAction; E_NOINTERFACE without a callback.
    virtual HRESULT UINotifyAction(LONG action, BSTR dbName, LONG recordId) = 0;
    // Whether the session has a client callback.
    virtual bool HasUserInteraction() const = 0;
    // The HRESULT of the client's SetStatusBar; -1 without a callback.
    virtual HRESULT UISetStatusBar(const char* statusText, const char* dbObject, const char* userId,
                                   bool connected) = 0;
    // A message box with Yes, No and Cancel titled with the product headline: 1 Yes or OK, 0 No
    // (and any other answer), -1 Cancel, Abort, Retry or Ignore. The second button is the
    // default unless defaultButton is 1.
    virtual int AskYesNoCancel(const char* message, int defaultButton) = 0;
    // argument: NAME and an optional start path (plain or quoted). On 0 the session variable NAME
    // holds the chosen directory; -1 for an empty argument or name; else the dialog's result.
    virtual int SelectDirectoryDialog(const char* argument, const char* message) = 0;
    // The client's extended-search dialog ("OpenDlgExtendedSearch") with the dialog name and the
    // filter record (may be null): the client's result.
    virtual LONG OpenExtendedSearchDialog(const char* argument, IRecordBuffer* record) = 0;
    // "ShowFolderStructure" for the root view's folder bar, or for the navigation container, with
    // the mode number: the client's result, or the failure of the root view's header test.
    virtual LONG ShowFolderBar(int number) = 0;
    virtual LONG ShowFolderStructure(int number) = 0;
    // The session's last active view: the client view to focus a record inserted from it.
    virtual ILastActiveView& GetLastActiveView() = 0;
    // Asks the client to restart itself while the session runs as job server (quitAfter: the quit
    // comes after the restart request); true when the client accepted. Any thread.
    virtual bool RestartClient(bool quitAfter) = 0;
    // The client's job-server status line ("STATUSMSGJOBSERVER") shows the text.
    virtual void ShowJobServerStatus(const char* text) = 0;
    // The client's job-server dialog ("OpenDlgJobserver"): the client's result.
    virtual LONG OpenJobServerDialog() = 0;

protected:
    ~ISessionInteraction() = default;
};
