#pragma once
// ScriptedClient: an IUserInteraction and IUserInteraction2 client for tests (or one of only
// IUserInteraction). It records every call (method name, the texts and numbers passed, the object
// pointers passed) and answers from a script of answers queued per method; a call without a
// queued answer returns S_OK and leaves its result as the server set it. Calls may come from any
// thread (guarded by the client's mutex).

#include "interfaces/user_interaction.h"
#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CVANTRELUser;

namespace testsupport {

class ScriptedClient
    : public platform::com::ComObject<ScriptedClient, IUserInteraction, IUserInteraction2> {
public:
    struct Call {
        std::string method;
        // Texts as code page 1252 (a null BSTR as ""), numbers and flags in decimal, in the order
        // of the method's parameters; for StringPromptX, FileDialog and Substitute the text that
        // the result held on entry comes last.
        std::vector<std::string> args;
        // Object pointers in the order of the method's parameters (null when none was passed).
        std::vector<const void*> objects;
    };
    struct Answer {
        HRESULT hr = S_OK;
        std::optional<LONG> number{};      // stored in a number result
        std::optional<std::string> text{}; // stored in a text result (code page 1252)
        bool nullText = false;             // store a null BSTR in a text result
        bool raise = false;                // the call throws std::runtime_error instead
    };

    // A new client held by the returned pointer; without withPreselection it offers only
    // IUserInteraction (QueryInterface refuses IUserInteraction2).
    static CComPtr<ScriptedClient> Create(bool withPreselection = true);

    // Queues an answer for the next call of the method (answers of one method are used in order).
    void Script(const std::string& method, const Answer& answer);
    // Shorthands: a number / a text result with S_OK.
    void ScriptNumber(const std::string& method, LONG number);
    void ScriptText(const std::string& method, const std::string& text);

    // Runs the hook on every call as it is made, before it is answered (objects passed are
    // alive then); an empty hook removes it.
    void OnCall(std::function<void(const Call&)> hook);

    std::vector<Call> Calls() const;
    std::vector<Call> CallsOf(const std::string& method) const;
    void ClearCalls();

    HRESULT OpenArchive(BSTR GUIConfigName, IRecordBuffer* pIRecBuf) override;
    HRESULT CloseArchive(IViewBase* pIView) override;
    HRESULT EditRecord(BSTR pTitle, BSTR pCfgName, IRecordBuffer* pIRecBuf,
                       VARIANT_BOOL modal) override;
    HRESULT SetStatusBar(BSTR statusText, BSTR DBobject, BSTR UserID,
                         VARIANT_BOOL isConnected) override;
    HRESULT MessageBox(BSTR message, BSTR Title, LONG Type, LONG* retval) override;
    HRESULT AskQuestion(BSTR labelDefault, BSTR label2, BSTR label3, BSTR question, BSTR Title,
                        UI_ASKQ_ENUM* retval) override;
    HRESULT StringPromptX(BSTR message, BSTR Title, BSTR labelOk, BSTR labelCancel,
                          BSTR* retval) override;
    // Recorded as "Choice": the list, title, question and start, and the preselection flag when
    // the call is IUserInteraction2's.
    HRESULT Choice(BSTR list, BSTR Title, BSTR question, LONG start, VARIANT_BOOL preselected,
                   LONG* retval) override;
    HRESULT Choice(BSTR list, BSTR Title, BSTR question, LONG start, LONG* retval) override;
    HRESULT FileDialog(BSTR path, BSTR Name, BSTR ext, BSTR Msg, UI_FILE_DIALOG_FLAG flags,
                       BSTR* retval) override;
    HRESULT Command(IVantrelFolder* pIFolder, IVantrelSelection* pISelection,
                    IRecordBuffer* pIRecBuf, BSTR Command, BSTR Arg, LONG* retval) override;
    HRESULT NotifyAction(LONG action, BSTR dbName, LONG RecID) override;
    HRESULT Substitute(IVantrelFolder* pIFolder, IVantrelSelection* pISelection,
                       IRecordBuffer* pIRecBuf, BSTR Command, BSTR Arg, BSTR* retval) override;

protected:
    void* FindInterface(REFIID iid) override;

private:
    explicit ScriptedClient(bool withPreselection) : m_withPreselection(withPreselection) {}

    // Records the call and takes the method's next answer (the default one when none is queued).
    Answer Take(Call call);
    static void StoreNumber(const Answer& answer, LONG* result);
    static void StoreText(const Answer& answer, BSTR* result);

    const bool m_withPreselection;
    mutable std::mutex m_mutex; // guards m_calls, m_script and m_hook
    std::vector<Call> m_calls;
    std::function<void(const Call&)> m_hook;
    std::map<std::string, std::deque<Answer>> m_script;
};

// A scripted answer: the HRESULT, then the number or text to store (a null text with nullText).
ScriptedClient::Answer Reply(HRESULT hr, std::optional<LONG> number = std::nullopt,
                             std::optional<std::string> text = std::nullopt, bool nullText = false);

// A new session whose client callback is a new scripted client, handed out in client.
CComPtr<CVANTRELUser> WithClient(CComPtr<ScriptedClient>& client);

} // namespace testsupport
