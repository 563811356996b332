#include "client/console_interaction.h"

#include "base/path_text.h"
#include "client/cancel_answer.h"
#include "client/export_dialogs.h"
#include "client/import_dialog.h"
#include "client/record_listing.h"
#include "client/terminal.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/message_box.h"
#include "platform/os/debug_output.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

using platform::com::AnsiToBstr;
using platform::com::BstrToAnsi;

struct Button {
    const char* label;
    LONG id;
};

// The buttons of a message-box type, in the order shown.
std::vector<Button> ButtonsOf(LONG type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{"OK", IDOK}, {"Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{"Abort", IDABORT}, {"Retry", IDRETRY}, {"Ignore", IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{"Yes", IDYES}, {"No", IDNO}, {"Cancel", IDCANCEL}};
    case MB_YESNO:
        return {{"Yes", IDYES}, {"No", IDNO}};
    case MB_RETRYCANCEL:
        return {{"Retry", IDRETRY}, {"Cancel", IDCANCEL}};
    default:
        return {{"OK", IDOK}};
    }
}

// The index of the button the type marks as default; the first when it marks none of the set.
size_t DefaultButton(LONG type, size_t count) {
    const size_t marked = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    return marked < count ? marked : 0;
}

// The whole answer as a number; false for anything else.
bool ParseNumber(const std::string& text, long& number) {
    if (text.empty() || text.size() > 9)
        return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return false;
    for (size_t j = i; j < text.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(text[j])))
            return false;
    number = std::stol(text);
    return true;
}

// The index of the label the answer names: by its first letter (case ignored); -1 when none.
int ByFirstLetter(const std::string& answer, const std::vector<std::string>& labels) {
    if (answer.size() != 1)
        return -1;
    const int letter = std::tolower(static_cast<unsigned char>(answer[0]));
    for (size_t i = 0; i < labels.size(); ++i)
        if (!labels[i].empty() && std::tolower(static_cast<unsigned char>(labels[i][0])) == letter)
            return static_cast<int>(i);
    return -1;
}

// The index of the label the answer names: the label itself or its first letter, case ignored;
// -1 when none.
int ByWord(const std::string& answer, const std::vector<std::string>& labels) {
    for (size_t i = 0; i < labels.size(); ++i)
        if (strcasecmp(answer.c_str(), labels[i].c_str()) == 0)
            return static_cast<int>(i);
    return ByFirstLetter(answer, labels);
}

// The desktop client's report command.
constexpr char kReportCommand[] = "CALL_LL_Report";

// A terminal has no windows to send keys to, opens no documents and speaks no DDE: the answers
// a desktop client gives when it cannot; 0 (done) for every other command. It has no views
// either: "CheckViewPointer" confirms none (0).
LONG CommandAnswer(const std::string& command) {
    if (command == "SENDKEY")
        return 1; // no such window
    if (command == "SHELLEXECUTE")
        return 31; // no application associated with the document
    if (command == "DDEEXEC" || command == "DDEEXEC_SYNC" || command == "DDEEXEC_ASYNC")
        return -1;
    return 0;
}

// What a terminal cannot do for the commands of the desktop client's printers, password
// dialogs, reports, web views and local file store: the line that says so (the command's
// argument follows it), and the function that hands the command over only when it has an
// argument (null when it always does).
struct Refusal {
    const char* command;
    const char* line;
    const char* function;
};
constexpr Refusal kRefusals[] = {
    {"SetDefaultPrinter", "[client] cannot set the default printer", "___SetPrinter"},
    {"ChangeUserPW", "[client] cannot change the user password in a dialog", nullptr},
    {"ChangeDBPW", "[client] cannot change the database password in a dialog", nullptr},
    {kReportCommand, "[client] cannot print", nullptr},
    {"ShowWebViewWindow", "[client] cannot show a web view", "___ShowWebViewWindow"},
    {"CopyFilesToLocal", "[client] cannot copy files to a local store", "___CopyFilesToLocal"},
    {"OpenDlgJobserver", "[client] cannot open the job-server dialog", nullptr},
};

// The line of a command the terminal cannot do; null for every other command.
const char* CannotDo(const std::string& command) {
    for (const Refusal& refusal : kRefusals)
        if (command == refusal.command)
            return refusal.line;
    return nullptr;
}

// What the report command asks to print, from its argument "\"name\" type mode \"keep name\""
// (the type with the flags OR'd in): the report, its type, its mode and its flags in words; the
// argument as it is when it has another form.
std::string ReportRequest(const std::string& argument) {
    const std::size_t nameEnd =
        argument.size() > 1 && argument[0] == '"' ? argument.find('"', 1) : std::string::npos;
    const std::size_t keepStart = argument.rfind(" \"");
    if (nameEnd == std::string::npos || keepStart == std::string::npos || keepStart < nameEnd ||
        argument.size() < keepStart + 3 || argument.back() != '"')
        return argument;
    unsigned long flags = 0;
    unsigned mode = 0;
    char end = '\0';
    const std::string numbers = argument.substr(nameEnd + 1, keepStart - nameEnd - 1);
    if (std::sscanf(numbers.c_str(), "%lu %u%c", &flags, &mode, &end) != 2)
        return argument;
    constexpr const char* kModes[] = {"print", "preview", "layout", "user selection", "export"};
    constexpr std::pair<unsigned long, const char*> kTypes[] = {
        {1, "card"}, {2, "list"}, {4, "label"}};
    std::string words = "mode ";
    words += mode < std::size(kModes) ? kModes[mode] : std::to_string(mode);
    words += ", type ";
    const unsigned long type = flags & 0xFF;
    const auto named = std::find_if(std::begin(kTypes), std::end(kTypes),
                                    [type](const auto& known) { return known.first == type; });
    words += named != std::end(kTypes) ? named->second : std::to_string(type);
    constexpr std::pair<unsigned long, const char*> kFlags[] = {{0x100, "the marked records"},
                                                                {0x400, "not shown"},
                                                                {0x800, "silent"},
                                                                {0x1000, "qelPPR2"},
                                                                {0x2000, "a fixed record"}};
    for (const auto& [bit, word] : kFlags)
        if (flags & bit)
            words += std::string(", ") + word;
    if (flags & 0x200)
        words += ", kept as " + argument.substr(keepStart + 1);
    return "the report " + argument.substr(0, nameEnd + 1) + " (" + words + ")";
}

// The text with the value of each "-restart=" and "-autologin=" word (case ignored) shown as
// "***": a token logs its user in.
std::string WithTokensMasked(const std::string& text) {
    std::string shown;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find(' ', at);
        std::string word = text.substr(at, end == std::string::npos ? end : end - at);
        const std::size_t start = !word.empty() && (word[0] == '"' || word[0] == '\'') ? 1 : 0;
        for (const char* secret : {"-restart=", "-autologin="}) {
            const std::size_t length = std::strlen(secret);
            if (strncasecmp(word.c_str() + start, secret, length) == 0) {
                const bool closed =
                    start == 1 && word.size() > start + length && word.back() == word[0];
                word = word.substr(0, start + length) + "***" + (closed ? word.substr(0, 1) : "");
                break;
            }
        }
        shown += word;
        if (end == std::string::npos)
            return shown;
        shown += ' ';
        at = end + 1;
    }
}

std::string Joined(const std::vector<std::string>& labels) {
    std::string text;
    for (const std::string& label : labels)
        text += (text.empty() ? "" : "/") + label;
    return text;
}

} // namespace

CComPtr<ConsoleInteraction> ConsoleInteraction::Create(std::ostream& out, std::istream* in,
                                                       std::string versionText) {
    return CComPtr<ConsoleInteraction>(new ConsoleInteraction(out, in, std::move(versionText)));
}

ConsoleInteraction::ConsoleInteraction(std::ostream& out, std::istream* in, std::string versionText)
    : m_out(out), m_in(in), m_versionText(std::move(versionText)) {}

void ConsoleInteraction::Print(const std::string& ansi) {
    m_out << TerminalLine(ansi) << '\n';
    m_out.flush();
}

std::string ConsoleInteraction::Ask(const std::string& question, const std::string& defaultText) {
    std::string line = AskText(question, defaultText);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    return line;
}

std::string ConsoleInteraction::AskText(const std::string& question,
                                        const std::string& defaultText) {
    if (m_in == nullptr) {
        Print(question + " (default: " + defaultText + ")");
        return {};
    }
    Print(question + " (empty: " + defaultText + ")");
    std::string line;
    if (!std::getline(*m_in, line))
        return {};
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (std::all_of(line.begin(), line.end(),
                    [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }))
        return {};
    return platform::com::Utf8ToAnsi(line);
}

HRESULT ConsoleInteraction::OpenArchive(BSTR GUIConfigName, IRecordBuffer*) {
    std::lock_guard lock(m_mutex);
    Print("[client] OpenArchive " + BstrToAnsi(GUIConfigName));
    return S_OK;
}

HRESULT ConsoleInteraction::CloseArchive(IViewBase*) {
    std::lock_guard lock(m_mutex);
    Print("[client] CloseArchive");
    return S_OK;
}

HRESULT ConsoleInteraction::EditRecord(BSTR pTitle, BSTR pCfgName, IRecordBuffer*,
                                       VARIANT_BOOL modal) {
    std::lock_guard lock(m_mutex);
    Print("[client] EditRecord " + BstrToAnsi(pTitle) + " (" + BstrToAnsi(pCfgName) + ")" +
          (modal ? " modal" : ""));
    return S_OK;
}

HRESULT ConsoleInteraction::SetStatusBar(BSTR statusText, BSTR DBobject, BSTR UserID,
                                         VARIANT_BOOL isConnected) {
    std::lock_guard lock(m_mutex);
    Print("[client] status: " + BstrToAnsi(statusText) + " | " + BstrToAnsi(DBobject) + " | " +
          BstrToAnsi(UserID) + (isConnected ? " | connected" : " | not connected"));
    return S_OK;
}

HRESULT ConsoleInteraction::MessageBox(BSTR message, BSTR Title, LONG Type, LONG* retval) {
    if (retval == nullptr)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    const std::vector<Button> buttons = ButtonsOf(Type);
    std::vector<std::string> labels;
    for (const Button& button : buttons)
        labels.emplace_back(button.label);
    size_t chosen = DefaultButton(Type, buttons.size());
    std::string answer = Ask("[client] " + BstrToAnsi(Title) + ": " + BstrToAnsi(message) + " [" +
                                 Joined(labels) + "]",
                             labels[chosen]);
    // Only a button's word (or its first letter) chooses it; any other answer is asked again, so
    // that a word the box does not offer never stands for its default.
    int named = ByWord(answer, labels);
    while (!answer.empty() && named < 0 && m_in != nullptr && *m_in) {
        answer = Ask("[client] answer " + Joined(labels) + ", or an empty line", labels[chosen]);
        named = ByWord(answer, labels);
    }
    if (named >= 0)
        chosen = static_cast<size_t>(named);
    *retval = buttons[chosen].id;
    return S_OK;
}

HRESULT ConsoleInteraction::AskQuestion(BSTR labelDefault, BSTR label2, BSTR label3, BSTR question,
                                        BSTR Title, UI_ASKQ_ENUM* retval) {
    if (retval == nullptr)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    const std::vector<std::string> labels = {BstrToAnsi(labelDefault), BstrToAnsi(label2),
                                             BstrToAnsi(label3)};
    const std::string answer =
        Ask("[client] " + BstrToAnsi(Title) + ": " + BstrToAnsi(question) + " [0 " + labels[0] +
                " / 1 " + labels[1] + " / 2 " + labels[2] + "]",
            labels[0]);
    long number = 0;
    int chosen = 0;
    if (ParseNumber(answer, number) && number >= 0 && number <= 2)
        chosen = static_cast<int>(number);
    else if (const int byLetter = ByFirstLetter(answer, labels); byLetter >= 0)
        chosen = byLetter;
    *retval = static_cast<UI_ASKQ_ENUM>(chosen);
    return S_OK;
}

HRESULT ConsoleInteraction::StringPromptX(BSTR message, BSTR Title, BSTR labelOk, BSTR labelCancel,
                                          BSTR* retval) {
    if (retval == nullptr)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    const std::string previous = BstrToAnsi(*retval);
    const std::string cancel = BstrToAnsi(labelCancel);
    const std::string answer =
        AskText("[client] " + BstrToAnsi(Title) + ": " + BstrToAnsi(message) + " [" +
                    BstrToAnsi(labelOk) + "/" + cancel + "]",
                previous);
    // The cancel button's word, or "cancel", typed alone cancels: the text stays as it was.
    if (client::IsCancelAnswer(answer) || client::IsCancelAnswer(answer, cancel))
        return S_FALSE;
    if (!answer.empty()) {
        SysFreeString(*retval);
        *retval = AnsiToBstr(answer);
    }
    return S_OK;
}

HRESULT ConsoleInteraction::Choice(BSTR list, BSTR Title, BSTR question, LONG start, LONG* retval) {
    // The start alone does not say whether the module chose it for the user.
    return Choice(list, Title, question, start, VARIANT_FALSE, retval);
}

HRESULT ConsoleInteraction::Choice(BSTR list, BSTR Title, BSTR question, LONG start,
                                   VARIANT_BOOL preselected, LONG* retval) {
    if (retval == nullptr)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    // Every entry ends with a line feed and the list with one more.
    std::vector<std::string> items;
    const std::string text = BstrToAnsi(list);
    for (size_t begin = 0, end; (end = text.find('\n', begin)) != std::string::npos;
         begin = end + 1)
        items.push_back(text.substr(begin, end - begin));
    if (!items.empty() && items.back().empty())
        items.pop_back();
    Print("[client] " + BstrToAnsi(Title) + ": " + BstrToAnsi(question));
    for (size_t i = 0; i < items.size(); ++i)
        Print("  " + std::to_string(i) + ": " + items[i]);
    // A dialog that asks until it is cancelled would never end on defaults: the same list under
    // the same title right after a default answer is cancelled.
    const std::string asked = BstrToAnsi(Title) + '\n' + text;
    if (m_defaultedChoice && *m_defaultedChoice == asked) {
        m_defaultedChoice.reset();
        Print("[client] index (none: no one to ask)");
        *retval = -1;
        return S_OK;
    }
    const auto inList = [&items](LONG index) {
        return index >= 0 && index < static_cast<LONG>(items.size());
    };
    // With no one to answer (no terminal, or its input ended) only the entry the module
    // preselected is taken; a list without one is cancelled. Whoever answers at a terminal takes
    // the start entry with an empty line.
    const LONG byDefault = preselected != VARIANT_FALSE && inList(start) ? start : -1;
    const LONG onEmpty = inList(start) ? start : -1;
    const std::string onEmptyText =
        onEmpty < 0 ? "cancel"
                    : std::to_string(onEmpty) + " " + items[static_cast<size_t>(onEmpty)];
    std::string answer =
        m_in == nullptr
            ? Ask("[client] index", byDefault < 0 ? "none, cancelled" : std::to_string(byDefault))
            : Ask("[client] index", onEmptyText);
    // At a terminal an answer means what was typed: an index of the list, an empty line for the
    // start entry, or "cancel"; anything else is asked again with the choices it has.
    long number = 0;
    const auto understood = [&] {
        return answer.empty() || client::IsCancelAnswer(answer) ||
               (ParseNumber(answer, number) && inList(static_cast<LONG>(number)));
    };
    const std::string choices =
        (items.empty() ? std::string()
                       : "an index from 0 to " + std::to_string(items.size() - 1) + ", ") +
        "an empty line or cancel";
    while (m_in != nullptr && *m_in && !understood())
        answer = Ask("[client] answer " + choices, onEmptyText);
    const bool noOneAnswered = m_in == nullptr || !*m_in;
    if (noOneAnswered)
        m_defaultedChoice = asked;
    else
        m_defaultedChoice.reset();
    if (noOneAnswered)
        *retval = byDefault;
    else if (answer.empty())
        *retval = onEmpty;
    else if (client::IsCancelAnswer(answer))
        *retval = -1;
    else
        *retval = static_cast<LONG>(number);
    return S_OK;
}

HRESULT ConsoleInteraction::FileDialog(BSTR path, BSTR Name, BSTR ext, BSTR Msg,
                                       UI_FILE_DIALOG_FLAG flags, BSTR* retval) {
    if (retval == nullptr)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    const std::string directory = BstrToAnsi(path);
    const std::string name = BstrToAnsi(Name);
    const std::string extension = BstrToAnsi(ext);
    std::string defaultPath;
    if (!name.empty()) {
        defaultPath = directory;
        if (!defaultPath.empty() && defaultPath.back() != '/' && defaultPath.back() != '\\')
            defaultPath += '/';
        defaultPath += name;
        // The session hands the start file over as its name and its extension apart.
        if (!extension.empty() && *file_ext(name.c_str()) == '\0')
            defaultPath += "." + extension;
    }
    std::string answer =
        AskText("[client] file dialog " + std::to_string(flags) + ": " + BstrToAnsi(Msg) + " [" +
                    directory + " | " + name + " | " + extension + "]",
                defaultPath.empty() ? "no answer" : defaultPath);
    if (answer.empty())
        answer = defaultPath;
    if (!answer.empty()) {
        SysFreeString(*retval);
        *retval = AnsiToBstr(answer);
    }
    return S_OK;
}

HRESULT ConsoleInteraction::Command(IVantrelFolder* pIFolder, IVantrelSelection* pISelection,
                                    IRecordBuffer* pIRecBuf, BSTR Command, BSTR Arg, LONG* retval) {
    if (retval == nullptr)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    const std::string command = BstrToAnsi(Command);
    const std::string argument = BstrToAnsi(Arg);
    if (const char* refusal = CannotDo(command)) {
        std::string what = argument;
        if (command == kReportCommand) {
            PrintReportData(pIRecBuf, pISelection);
            what = ReportRequest(argument);
        }
        Print(refusal + (what.empty() ? "" : " " + what));
        m_refusedCommand = command;
        *retval = -1;
        return S_OK;
    }
    const client::ShowLine show = [&](const std::string& line) { Print(line); };
    const client::AskLine ask = [&](const std::string& question, const std::string& fallback) {
        return AskText(question, fallback);
    };
    if (command == "ExportLinkDlg") {
        *retval = client::ExportLinkDialog(pIFolder, argument, show, ask);
        return S_OK;
    }
    if (command == "ExportConfirmDlg") {
        *retval = client::ExportConfirmDialog(pIFolder, argument, show, ask);
        return S_OK;
    }
    if (command == "ImportDlg") {
        CComPtr<IVantrelFolder> folder = pIFolder;
        if (folder == nullptr && m_user != nullptr)
            m_user->GetFolder(CComBSTR(u"Folder_Root"), &folder);
        *retval = client::ImportDialog(folder, argument, show, ask);
        return S_OK;
    }
    if (m_jobServerLines && command == "STATUSMSGJOBSERVER") {
        Print("[jobserver] " + argument);
        *retval = 0;
        return S_OK;
    }
    // The restart line carries a token of the user.
    Print("[client] command " + command + " " +
          (command == "RESTARTVANTREL" ? WithTokensMasked(argument) : argument));
    *retval = CommandAnswer(command);
    if (m_commandObserver)
        m_commandObserver(command, argument);
    return S_OK;
}

void ConsoleInteraction::PrintReportData(IRecordBuffer* record, IVantrelSelection* selection) {
    CComPtr<IVantrelFolder> folder;
    if (record != nullptr && SUCCEEDED(record->get_Folder(&folder)) && folder != nullptr) {
        const std::vector<std::string> names = FieldNames(*folder);
        Print("[client] report record");
        Print(HeaderLine(names));
        Print(RecordLine(*record, names.size()));
    }
    if (selection != nullptr) {
        Print("[client] report list");
        for (const std::string& line : SelectionLines(*selection))
            Print(line);
    }
}

void ConsoleInteraction::EndCall(const std::string& function) {
    std::lock_guard lock(m_mutex);
    for (const Refusal& refusal : kRefusals)
        if (refusal.function != nullptr && strcasecmp(function.c_str(), refusal.function) == 0 &&
            m_refusedCommand != refusal.command)
            Print(refusal.line);
    m_refusedCommand.clear();
}

void ConsoleInteraction::ShowJobServerLines() {
    std::lock_guard lock(m_mutex);
    m_jobServerLines = true;
}

void ConsoleInteraction::ShowNotificationLines() {
    std::lock_guard lock(m_mutex);
    m_notificationLines = true;
}

void ConsoleInteraction::SetCommandObserver(
    std::function<void(const std::string&, const std::string&)> observer) {
    std::lock_guard lock(m_mutex);
    m_commandObserver = std::move(observer);
}

HRESULT ConsoleInteraction::NotifyAction(LONG action, BSTR dbName, LONG RecID) {
    std::lock_guard lock(m_mutex);
    const std::string line = "[client] action " + std::to_string(action) + " on " +
                             BstrToAnsi(dbName) + " record " + std::to_string(RecID);
    // A desktop client refreshes its views without a word: unless asked for, the line is debug
    // output.
    if (m_notificationLines)
        Print(line);
    else
        OutputDebugStringA((TerminalLine(line) + "\n").c_str());
    return S_OK;
}

HRESULT ConsoleInteraction::Substitute(IVantrelFolder*, IVantrelSelection*, IRecordBuffer*,
                                       BSTR Command, BSTR Arg, BSTR* retval) {
    if (retval == nullptr)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    const std::string command = BstrToAnsi(Command);
    // A desktop client answers these without showing anything: the line is debug output.
    const std::string argument = BstrToAnsi(Arg);
    const std::string line =
        TerminalLine("[client] substitute " + command + (argument.empty() ? "" : " " + argument));
    OutputDebugStringA((line + "\n").c_str());
    if (command == "DDEREQUEST")
        return E_FAIL; // no DDE here
    SysFreeString(*retval);
    *retval = AnsiToBstr(command == "GETVERSION" ? m_versionText : std::string());
    return S_OK;
}

void ConsoleInteraction::SetUser(IVantrelUser* user) {
    std::lock_guard lock(m_mutex);
    m_user = user;
}
