// The dialogs and client commands built on the callback wrappers: yes/no/cancel, prompts and file
// dialogs into caller buffers, a new file name, a directory into a session variable, and the
// commands the server sends to the client by name.
#include "session/vantrel_user.h"

#include "base/path_text.h"
#include "base/text_scan.h"
#include "interfaces/configuration_interfaces.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"
#include "platform/com/message_box.h"
#include "platform/os/disk_files.h"
#include "script/format_letters.h"
#include "session/application_role.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr LONG kYesNoCancelType = MB_TASKMODAL | MB_ICONQUESTION | MB_YESNOCANCEL;

// NAME and the start path of a select-directory argument: the first word, then the rest trimmed
// and without one pair of enclosing quotes.
void SplitNameAndPath(const char* argument, std::string& name, std::string& path) {
    const char* p = argument;
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* nameEnd = p;
    while (*nameEnd != '\0' && *nameEnd != ' ' && *nameEnd != '\t')
        ++nameEnd;
    name.assign(p, nameEnd);
    std::string rest(nameEnd);
    std::vector<char> trimmed(rest.size() + 1);
    trim(trimmed.data(), rest.c_str());
    path = trimmed.data();
    // The size test keeps a lone quote from counting as both ends of a pair. DIR "C:\My Files"
    // gives the name DIR and the path C:\My Files, inner blanks kept; quotes of two different
    // kinds stay.
    if (path.size() >= 2 && (path.front() == '"' || path.front() == '\'') &&
        path.back() == path.front())
        path = path.substr(1, path.size() - 2);
}

} // namespace

// 1 is yes, -1 cancel, 0 no. A default button other than 1 preselects the second button, No.
int CVANTRELUser::AskYesNoCancel(const char* message, int defaultButton) {
    const LONG type = kYesNoCancelType | (defaultButton == 1 ? MB_DEFBUTTON1 : MB_DEFBUTTON2);
    switch (UIMessageBox(message, GetProductInfo(0).c_str(), type)) {
    case IDYES:
    case IDOK:
        return 1;
    case IDCANCEL:
    case IDABORT:
    case IDRETRY:
    case IDIGNORE:
        return -1;
    // IDNO lands here, and so does a code not named above, so an unexpected answer does not count
    // as yes.
    default:
        return 0;
    }
}

// The buffer is both default answer and result. 1 and 0 rewrite it, 0 leaving it empty, also when
// there is no client callback to ask; a negative result leaves the old text standing.
int CVANTRELUser::StringPromptToBuffer(const char* message, char* buffer, int size) {
    if (buffer == nullptr || size < 1)
        return -2;
    std::string answer(buffer, strnlen(buffer, static_cast<size_t>(size)));
    const int result = UIStringPrompt(message, GetProductInfo(0).c_str(), answer);
    if (result == 1 || result == 0) {
        // Zeroing everything first supplies the terminator, as at most size - 1 bytes are copied:
        // size 4 and the answer abcdef leave abc. A long answer is cut and still returns 1.
        std::memset(buffer, 0, static_cast<size_t>(size));
        if (result == 1)
            std::memcpy(buffer, answer.data(),
                        std::min(answer.size(), static_cast<size_t>(size - 1)));
    }
    return result;
}

// The buffer's text is taken apart into start directory, name and extension, and the chosen path
// replaces it only on 0. A cancelled dialog, a failed call or a path that does not fit leaves the
// buffer unchanged.
int CVANTRELUser::FileDialogToBuffer(char* buffer, int size, const char* message, LONG flags) {
    if (buffer == nullptr || size < 1)
        return -1;
    const std::string text(buffer, strnlen(buffer, static_cast<size_t>(size)));
    const size_t nameStart = static_cast<size_t>(basename_ptr(text.c_str()) - text.c_str());
    std::string startPath = text.substr(0, nameStart);
    fmt_apply(startPath, "|-");
    const std::string fileName = text.substr(nameStart);
    const std::string extension = file_ext(fileName.c_str());
    std::vector<char> stem(fileName.size() + 1);
    strip_ext(stem.data(), fileName.c_str());

    std::string chosen;
    const LONG result =
        UIFileDialog(startPath.c_str(), stem.data(), extension.c_str(), message, flags, chosen);
    if (result != 0)
        return result;
    // The terminator needs a byte too: size 10 takes a path of 9 characters, and one of 10 gives
    // -2. Unlike the string prompt, nothing is cut, since a shortened path would name another
    // file.
    if (chosen.size() >= static_cast<size_t>(size))
        return -2;
    std::memcpy(buffer, chosen.c_str(), chosen.size() + 1);
    return 0;
}

int CVANTRELUser::OpenFileDialog(char* buffer, int size, const char* message) {
    return FileDialogToBuffer(buffer, size, message, UI_FDF_OpenExisting);
}

int CVANTRELUser::SaveAsDialog(char* buffer, int size, const char* message, bool confirmOverwrite) {
    return FileDialogToBuffer(buffer, size, message,
                              confirmOverwrite ? UI_FDF_SaveAsConfirmOverwrite : UI_FDF_SaveAs);
}

// Returns 0 without asking when the adjusted name is free; else the save dialog decides. The
// adjusted name is written to the buffer before that, so it stays there even when the dialog is
// cancelled.
int CVANTRELUser::GetNewFileName(char* name, int size, const char* extension) {
    if (name == nullptr || size < 1)
        return -2;
    std::vector<char> trimmed(strnlen(name, static_cast<size_t>(size)) + 1);
    std::memcpy(trimmed.data(), name, trimmed.size() - 1);
    trim(trimmed.data(), trimmed.data());
    std::string newName = trimmed.data();
    if (extension != nullptr && *extension != '\0') {
        const char* ownExtension = file_ext(extension);
        // The extension may come bare (txt) or within a file name (list.txt); both give the suffix
        // txt.
        const std::string suffix = *ownExtension != '\0' ? ownExtension : extension;
        std::vector<char> stem(newName.size() + 1);
        strip_ext(stem.data(), newName.c_str());
        newName = stem.data();
        // A name with nothing left before its extension becomes 0.txt, not .txt.
        if (newName.empty())
            newName = "0";
        newName += "." + suffix;
    }
    if (newName.size() >= static_cast<size_t>(size))
        return -2;
    std::memcpy(name, newName.c_str(), newName.size() + 1);
    // An empty name, possible only without an extension, goes to the dialog as well, as there is
    // nothing to look up.
    if (!newName.empty() && platform::os::FileAccess(newName.c_str(), F_OK) != 0)
        return 0;
    return SaveAsDialog(name, size, nullptr, true);
}

// The session variable is set only on 0, so a cancelled dialog keeps its former value. The
// argument TARGET /data starts the dialog in /data and stores the chosen directory in TARGET.
int CVANTRELUser::SelectDirectoryDialog(const char* argument, const char* message) {
    if (argument == nullptr)
        return -1;
    std::string name;
    std::string startPath;
    SplitNameAndPath(argument, name, startPath);
    if (name.empty())
        return -1;
    std::string directory;
    const LONG result =
        UIFileDialog(startPath.c_str(), "", "", message, UI_FDF_SelectDirectory, directory);
    if (result == 0)
        m_environment.put((name + "=" + directory).c_str());
    return result;
}

LONG CVANTRELUser::OpenJobServerDialog() {
    return UICommand(nullptr, nullptr, nullptr, "OpenDlgJobserver", "");
}

void CVANTRELUser::ShowJobServerStatus(const char* text) {
    UICommand(nullptr, nullptr, nullptr, "STATUSMSGJOBSERVER", text);
}

LONG CVANTRELUser::OpenExtendedSearchDialog(const char* argument, IRecordBuffer* record) {
    return UICommand(nullptr, nullptr, record, "OpenDlgExtendedSearch", argument);
}

LONG CVANTRELUser::ShowFolderBar(int number) {
    // Without a root view, or one without a header, the failed test is the answer and nothing
    // is sent.
    const HRESULT header = CheckRootViewHeader();
    if (FAILED(header))
        return header;
    const CComPtr<IConfigurationComponent> rootView = GetRootViewComponent();
    CComBSTR name;
    if (rootView != nullptr)
        rootView->get_Name(&name);
    const std::string text = platform::com::BstrToAnsi(name) + " " + std::to_string(number);
    return UICommand(nullptr, nullptr, nullptr, "ShowFolderStructure", text.c_str());
}

LONG CVANTRELUser::ShowFolderStructure(int number) {
    // The default prefix ends with a blank; one more separates the number.
    std::string prefix = "NavigationContainer ";
    // A session without an application role counts as no web server and sends the default prefix.
    const bool web = m_applicationRole != nullptr && m_applicationRole->IsWebServer();
    if (web) {
        // A web client names its navigation view in the root view's "Win2"; a root view without
        // a header shows no folder structure.
        if (const CComPtr<IConfigurationComponent> rootView = GetRootViewComponent()) {
            if (FAILED(HasHeaderChild(rootView)))
                return 0;
            // The default prefix stays unless each step succeeds: the child is found, is not null
            // and yields the attribute.
            CComPtr<IConfigurationComponent> window;
            CComBSTR viewName;
            if (SUCCEEDED(rootView->GetChildComponent(CComVariant(std::string_view("Win2")),
                                                      VARIANT_FALSE, &window)) &&
                window != nullptr &&
                SUCCEEDED(window->GetAttribute(CComBSTR(std::string_view("GUIViewName")),
                                               VARIANT_FALSE, &viewName)))
                prefix = platform::com::BstrToAnsi(viewName);
        }
    }
    // For number 3 the default prefix gives two blanks before the 3, while a view name such as Nav
    // gives "Nav 3" with one.
    const std::string text = prefix + " " + std::to_string(number);
    return UICommand(nullptr, nullptr, nullptr, "ShowFolderStructure", text.c_str());
}
