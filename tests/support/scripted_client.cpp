#include "support/scripted_client.h"

#include "session/vantrel_user.h"

#include "platform/com/code_page.h"

#include <stdexcept>
#include <utility>

namespace testsupport {

namespace {

std::string Text(BSTR text) {
    return platform::com::BstrToAnsi(text);
}

std::string Number(long value) {
    return std::to_string(value);
}

std::string TextIn(const BSTR* result) {
    return result ? Text(*result) : std::string();
}

} // namespace

CComPtr<ScriptedClient> ScriptedClient::Create(bool withPreselection) {
    return CComPtr<ScriptedClient>(new ScriptedClient(withPreselection));
}

void* ScriptedClient::FindInterface(REFIID iid) {
    if (!m_withPreselection && IsEqualGUID(iid, IID_IUserInteraction2))
        return nullptr;
    return ComObject::FindInterface(iid);
}

void ScriptedClient::Script(const std::string& method, const Answer& answer) {
    std::lock_guard lock(m_mutex);
    m_script[method].push_back(answer);
}

void ScriptedClient::ScriptNumber(const std::string& method, LONG number) {
    Answer answer;
    answer.number = number;
    Script(method, answer);
}

void ScriptedClient::ScriptText(const std::string& method, const std::string& text) {
    Answer answer;
    answer.text = text;
    Script(method, answer);
}

std::vector<ScriptedClient::Call> ScriptedClient::Calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<ScriptedClient::Call> ScriptedClient::CallsOf(const std::string& method) const {
    std::vector<Call> found;
    for (Call& call : Calls())
        if (call.method == method)
            found.push_back(std::move(call));
    return found;
}

void ScriptedClient::ClearCalls() {
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

void ScriptedClient::OnCall(std::function<void(const Call&)> hook) {
    std::lock_guard lock(m_mutex);
    m_hook = std::move(hook);
}

ScriptedClient::Answer ScriptedClient::Take(Call call) {
    std::function<void(const Call&)> hook;
    {
        std::lock_guard lock(m_mutex);
        hook = m_hook;
    }
    if (hook)
        hook(call);
    std::lock_guard lock(m_mutex);
    std::deque<Answer>& queued = m_script[call.method];
    m_calls.push_back(std::move(call));
    if (queued.empty())
        return Answer();
    Answer answer = queued.front();
    queued.pop_front();
    if (answer.raise)
        throw std::runtime_error("scripted failure of " + m_calls.back().method);
    return answer;
}

void ScriptedClient::StoreNumber(const Answer& answer, LONG* result) {
    if (result && answer.number)
        *result = *answer.number;
}

void ScriptedClient::StoreText(const Answer& answer, BSTR* result) {
    if (result == nullptr || (!answer.text && !answer.nullText))
        return;
    SysFreeString(*result);
    *result = answer.nullText ? nullptr : platform::com::AnsiToBstr(*answer.text);
}

HRESULT ScriptedClient::OpenArchive(BSTR GUIConfigName, IRecordBuffer* pIRecBuf) {
    return Take({"OpenArchive", {Text(GUIConfigName)}, {pIRecBuf}}).hr;
}

HRESULT ScriptedClient::CloseArchive(IViewBase* pIView) {
    return Take({"CloseArchive", {}, {pIView}}).hr;
}

HRESULT ScriptedClient::EditRecord(BSTR pTitle, BSTR pCfgName, IRecordBuffer* pIRecBuf,
                                   VARIANT_BOOL modal) {
    return Take({"EditRecord", {Text(pTitle), Text(pCfgName), Number(modal)}, {pIRecBuf}}).hr;
}

HRESULT ScriptedClient::SetStatusBar(BSTR statusText, BSTR DBobject, BSTR UserID,
                                     VARIANT_BOOL isConnected) {
    return Take({"SetStatusBar",
                 {Text(statusText), Text(DBobject), Text(UserID), Number(isConnected)},
                 {}})
        .hr;
}

HRESULT ScriptedClient::MessageBox(BSTR message, BSTR Title, LONG Type, LONG* retval) {
    const Answer answer = Take({"MessageBox", {Text(message), Text(Title), Number(Type)}, {}});
    StoreNumber(answer, retval);
    return answer.hr;
}

HRESULT ScriptedClient::AskQuestion(BSTR labelDefault, BSTR label2, BSTR label3, BSTR question,
                                    BSTR Title, UI_ASKQ_ENUM* retval) {
    const Answer answer =
        Take({"AskQuestion",
              {Text(labelDefault), Text(label2), Text(label3), Text(question), Text(Title)},
              {}});
    if (retval && answer.number)
        *retval = static_cast<UI_ASKQ_ENUM>(*answer.number);
    return answer.hr;
}

HRESULT ScriptedClient::StringPromptX(BSTR message, BSTR Title, BSTR labelOk, BSTR labelCancel,
                                      BSTR* retval) {
    const Answer answer =
        Take({"StringPromptX",
              {Text(message), Text(Title), Text(labelOk), Text(labelCancel), TextIn(retval)},
              {}});
    StoreText(answer, retval);
    return answer.hr;
}

HRESULT ScriptedClient::Choice(BSTR list, BSTR Title, BSTR question, LONG start,
                               VARIANT_BOOL preselected, LONG* retval) {
    const Answer answer =
        Take({"Choice",
              {Text(list), Text(Title), Text(question), Number(start), Number(preselected)},
              {}});
    StoreNumber(answer, retval);
    return answer.hr;
}

HRESULT ScriptedClient::Choice(BSTR list, BSTR Title, BSTR question, LONG start, LONG* retval) {
    const Answer answer =
        Take({"Choice", {Text(list), Text(Title), Text(question), Number(start)}, {}});
    StoreNumber(answer, retval);
    return answer.hr;
}

HRESULT ScriptedClient::FileDialog(BSTR path, BSTR Name, BSTR ext, BSTR Msg,
                                   UI_FILE_DIALOG_FLAG flags, BSTR* retval) {
    const Answer answer =
        Take({"FileDialog",
              {Text(path), Text(Name), Text(ext), Text(Msg), Number(flags), TextIn(retval)},
              {}});
    StoreText(answer, retval);
    return answer.hr;
}

HRESULT ScriptedClient::Command(IVantrelFolder* pIFolder, IVantrelSelection* pISelection,
                                IRecordBuffer* pIRecBuf, BSTR Command, BSTR Arg, LONG* retval) {
    const Answer answer =
        Take({"Command", {Text(Command), Text(Arg)}, {pIFolder, pISelection, pIRecBuf}});
    StoreNumber(answer, retval);
    return answer.hr;
}

HRESULT ScriptedClient::NotifyAction(LONG action, BSTR dbName, LONG RecID) {
    return Take({"NotifyAction", {Number(action), Text(dbName), Number(RecID)}, {}}).hr;
}

HRESULT ScriptedClient::Substitute(IVantrelFolder* pIFolder, IVantrelSelection* pISelection,
                                   IRecordBuffer* pIRecBuf, BSTR Command, BSTR Arg, BSTR* retval) {
    const Answer answer = Take({"Substitute",
                                {Text(Command), Text(Arg), TextIn(retval)},
                                {pIFolder, pISelection, pIRecBuf}});
    StoreText(answer, retval);
    return answer.hr;
}

ScriptedClient::Answer Reply(HRESULT hr, std::optional<LONG> number,
                             std::optional<std::string> text, bool nullText) {
    ScriptedClient::Answer answer;
    answer.hr = hr;
    answer.number = number;
    answer.text = std::move(text);
    answer.nullText = nullText;
    return answer;
}

CComPtr<CVANTRELUser> WithClient(CComPtr<ScriptedClient>& client) {
    CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    client = ScriptedClient::Create();
    session->SetUserInteraction(client);
    return session;
}

} // namespace testsupport
