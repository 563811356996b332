// The session's wrappers of the client's callback: each converts the ANSI texts to BSTRs and back,
// works without a callback (a fixed result) and, with a running job server, does not wait for a
// person but logs what it would have asked.
#include "session/vantrel_user.h"

#include "base/cur_dir_keeper.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "session/var_bool.h"

#include <string_view>

namespace {

// Null becomes an empty text here because neither %s nor std::string_view may be given a null
// pointer.
const char* Text(const char* text) {
    return text ? text : "";
}

// The returned temporary lives until the end of the full call it is written in, so the client's
// method can read it and the wrappers free nothing by hand.
CComBSTR Bstr(const char* text) {
    return CComBSTR(std::string_view(Text(text)));
}

// Whether the text holds a character above blank.
bool HasVisibleChar(const std::string& text) {
    // The cast matters where char is signed: the ANSI byte 0xE4 would be -28 there and count as
    // blank.
    for (const char c : text)
        if (static_cast<unsigned char>(c) > ' ')
            return true;
    return false;
}

// These flags yield one path, which fits UIFileDialog's single result string; for another flag
// that method returns -2 before calling the client.
bool IsSingleFileDialogFlag(LONG flags) {
    switch (flags) {
    case UI_FDF_OpenExisting:
    case UI_FDF_OpenOrNew:
    case UI_FDF_OpenConfirmNew:
    case UI_FDF_SaveAs:
    case UI_FDF_SaveAsConfirmOverwrite:
    case UI_FDF_SelectDirectory:
        return true;
    default:
        return false;
    }
}

// A BSTR the callee may replace: the holder frees whatever it holds at the end.
class BstrInOut {
public:
    BstrInOut() = default;
    explicit BstrInOut(const std::string& text) : m_value(platform::com::AnsiToBstr(text)) {}
    ~BstrInOut() { SysFreeString(m_value); }
    BstrInOut(const BstrInOut&) = delete;
    BstrInOut& operator=(const BstrInOut&) = delete;
    // For an in/out parameter: the client may free the BSTR and store another, and the destructor
    // then frees the new one.
    BSTR* Address() { return &m_value; }
    BSTR Get() const { return m_value; }

private:
    BSTR m_value = nullptr;
};

} // namespace

// As an HRESULT, -1 has its top bit set, so a missing callback reads as a failure under FAILED.
HRESULT CVANTRELUser::UIOpenArchive(const char* guiConfigName, IRecordBuffer* record) {
    if (!m_userInteraction)
        return -1;
    return m_userInteraction->OpenArchive(Bstr(guiConfigName), record);
}

HRESULT CVANTRELUser::UICloseArchive(IViewBase* view) {
    if (!m_userInteraction)
        return -1;
    return m_userInteraction->CloseArchive(view);
}

HRESULT CVANTRELUser::UIEditRecord(const char* title, const char* configName, IRecordBuffer* record,
                                   bool modal) {
    if (!m_userInteraction)
        return -1;
    return m_userInteraction->EditRecord(Bstr(title), Bstr(configName), record, CVarBool(modal));
}

HRESULT CVANTRELUser::UISetStatusBar(const char* statusText, const char* dbObject,
                                     const char* userId, bool connected) {
    if (!m_userInteraction)
        return -1;
    // The status bar takes 1 for a connected session.
    return m_userInteraction->SetStatusBar(Bstr(statusText), Bstr(dbObject), Bstr(userId),
                                           connected ? 1 : 0);
}

LONG CVANTRELUser::UIAskQuestion(const char* labelDefault, const char* label2, const char* label3,
                                 const char* question, const char* title) {
    if (IsJobServerRunning()) {
        ErrorMessageF("Jobserver is running, no UI command AskQ(%s, %s) available!", Text(question),
                      Text(title));
        return UI_ASKQ_ENUM_ERR;
    }
    if (!m_userInteraction)
        return UI_ASKQ_ENUM_ERR;
    // The client's HRESULT is not looked at; a call that writes no answer leaves this error value
    // to be returned.
    UI_ASKQ_ENUM answer = UI_ASKQ_ENUM_ERR;
    m_userInteraction->AskQuestion(Bstr(labelDefault), Bstr(label2), Bstr(label3), Bstr(question),
                                   Bstr(title), &answer);
    return answer;
}

// 1 means a visible answer, 0 an empty or blank one or nobody to ask, -1 a failed call. On entry
// the answer is the prompt's default text; on return it is empty unless the client delivered a
// text.
int CVANTRELUser::UIStringPromptX(const char* message, const char* title, const char* labelOk,
                                  const char* labelCancel, std::string& answer) {
    // Must be taken before the clear that follows, or the default text would be lost.
    BstrInOut value(answer);
    answer.clear();
    if (IsJobServerRunning()) {
        ErrorMessageF("Jobserver is running, no UI command StringPrompt(%s, %s, %s, %s) available!",
                      Text(message), Text(title), Text(labelOk), Text(labelCancel));
        return 0;
    }
    if (!m_userInteraction)
        return 0;
    if (m_userInteraction->StringPromptX(Bstr(message), Bstr(title), Bstr(labelOk),
                                         Bstr(labelCancel), value.Address()) != S_OK)
        return -1;
    if (value.Get() == nullptr || SysStringLen(value.Get()) == 0)
        return 0;
    answer = platform::com::BstrToAnsi(value.Get());
    return HasVisibleChar(answer) ? 1 : 0;
}

int CVANTRELUser::UIStringPrompt(const char* message, const char* title, std::string& answer) {
    return UIStringPromptX(message, title, GetUtexText("QELS136").c_str(),
                           GetUtexText("QELS137").c_str(), answer);
}

// Returns the zero-based index of the chosen item, or -1 for no choice, a failed call, no callback
// or a running job server.
LONG CVANTRELUser::UIChoice(const char* const* items, int count, const char* title,
                            const char* question, LONG start) {
    if (IsJobServerRunning()) {
        ErrorMessageF("Jobserver is running, no UI command Choice(..., %s, %s) available!",
                      Text(title), Text(question));
        return -1;
    }
    // Only a start within the items is a preselection; the list starts at the nearest item.
    const VARIANT_BOOL preselected = start >= 0 && start < count ? VARIANT_TRUE : VARIANT_FALSE;
    // With 5 items, 7 becomes 4 and -1 becomes 0. The upper bound goes first: for an empty list it
    // gives -1, which the next test lifts to 0.
    if (start >= count)
        start = count - 1;
    if (start < 0)
        start = 0;
    // Each item ends with a newline and one more closes the list, so A and B are followed by two
    // newlines at the end. A null item becomes an empty line.
    std::string list;
    for (int i = 0; items && i < count; ++i)
        list.append(Text(items[i])).push_back('\n');
    list.push_back('\n');
    if (!m_userInteraction)
        return -1;
    LONG chosen = -1;
    const CComBSTR listText(std::string_view{list});
    // A client that offers IUserInteraction2 learns whether the start is a preselection; any
    // other gets IUserInteraction's choice with the start alone.
    CComPtr<IUserInteraction2> extended;
    const HRESULT hr =
        SUCCEEDED(m_userInteraction.QueryInterface(&extended)) && extended != nullptr
            ? extended->Choice(listText, Bstr(title), Bstr(question), start, preselected, &chosen)
            : m_userInteraction->Choice(listText, Bstr(title), Bstr(question), start, &chosen);
    if (hr != S_OK)
        return -1;
    // An index outside the items is turned into -1, so a caller may index its array with a result
    // of 0 or more.
    return chosen >= 0 && chosen < count ? chosen : -1;
}

// 0 means a path was chosen, -10 no callback, -2 a flag outside the single-file ones, -1 a
// cancelled or failed dialog. The code decides, not the text: a path of blanks alone is stored in
// the result yet returns -1.
LONG CVANTRELUser::UIFileDialog(const char* path, const char* name, const char* extension,
                                const char* message, LONG flags, std::string& result) {
    if (!m_userInteraction)
        return -10;
    if (!IsSingleFileDialogFlag(flags))
        return -2;
    const CurDirKeeper keeper;
    BstrInOut chosen;
    if (m_userInteraction->FileDialog(Bstr(path), Bstr(name), Bstr(extension), Bstr(message),
                                      static_cast<UI_FILE_DIALOG_FLAG>(flags),
                                      chosen.Address()) != S_OK)
        return -1;
    if (chosen.Get() == nullptr || SysStringLen(chosen.Get()) == 0)
        return -1;
    result = platform::com::BstrToAnsi(chosen.Get());
    return HasVisibleChar(result) ? 0 : -1;
}

// The client's own number comes back when the call succeeds, so -1 may be either its answer or a
// failure.
LONG CVANTRELUser::UICommand(IVantrelFolder* folder, IVantrelSelection* selection,
                             IRecordBuffer* record, const char* command, const char* argument) {
    if (!m_userInteraction)
        return -1;
    const CurDirKeeper keeper;
    LONG result = -1;
    if (FAILED(m_userInteraction->Command(folder, selection, record, Bstr(command), Bstr(argument),
                                          &result)))
        // A client that cannot carry out the command at all says so with -999.
        return result == -999 ? -999 : -1;
    return result;
}

// Unlike the prompt and the file dialog, an empty text is a success here. The result is written
// only when the call returns S_OK; otherwise the caller's text stays.
LONG CVANTRELUser::UISubstitute(IVantrelFolder* folder, IVantrelSelection* selection,
                                IRecordBuffer* record, const char* command, const char* argument,
                                std::string& result) {
    if (!m_userInteraction)
        return -1;
    const CurDirKeeper keeper;
    BstrInOut text;
    if (m_userInteraction->Substitute(folder, selection, record, Bstr(command), Bstr(argument),
                                      text.Address()) != S_OK)
        return -1;
    result = platform::com::BstrToAnsi(text.Get());
    return 0;
}

// The BSTR is passed on without conversion and is not freed here, so it stays the caller's.
HRESULT CVANTRELUser::UINotifyAction(LONG action, BSTR dbName, LONG recordId) {
    if (!m_userInteraction)
        return E_NOINTERFACE;
    return m_userInteraction->NotifyAction(action, dbName, recordId);
}
