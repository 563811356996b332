#include "client/demo_drag_drop.h"

#include "base/file_ops.h"
#include "client/demo_failures.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "database/vantrel_connection.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/compound_file_image.h"
#include "platform/com/data_transfer_object.h"
#include "platform/com/unknown_handles.h"
#include "platform/os/drop_files.h"
#include "session/vantrel_user.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kFolder = "demo-dragdrop";
// {00020D0B-0000-0000-C000-000000000046}: a stored mail message.
constexpr CLSID kMailMessageClass = {
    0x00020D0B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

// Two drawings of the document type DEMODOC, whose files are written below the current
// directory as #(DOCNAME0) names them, and a drawing without a file.
bool AddDrawings(CVANTRELUser& session) {
    CVantrelConnection handle(&session, "QELDefaultConnection");
    _ConnectionPtr connection = handle.GetADOConnection();
    // One row a statement, as the server of the default version takes them.
    for (const char* values : {"1, 'Pump', 'DEMO.DRAWING', 'DEMODOC', 'pump'",
                               "2, 'Valve', 'DEMO.DRAWING', 'DEMODOC', 'valve'",
                               "3, 'Sketch', 'DEMO.DRAWING', NULL, NULL"})
        connection->Execute(
            CComBSTR(std::string_view(
                std::string("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, ENTITY_TYPE, "
                            "FILE_TYPE, FILE_NAME) VALUES (") +
                values + ")")),
            nullptr, adCmdText | adExecuteNoRecords);
    for (const char* name : {"pump", "valve"}) {
        const std::string path = std::string("documents/originals/") + name + ".txt";
        (void)f_mkpath(path.c_str()); // a folder that cannot be made fails the open below
        std::FILE* file = std::fopen(path.c_str(), "w");
        if (file == nullptr)
            return false;
        std::fprintf(file, "The %s drawing\n", name);
        std::fclose(file);
    }
    return true;
}

std::string FormatName(CLIPFORMAT format) {
    char name[512] = "CF_HDROP";
    if (format != CF_HDROP)
        GetClipboardFormatName(format, name, sizeof name);
    return name;
}

// The drawings dragged from DEMO_DOCUMENT into a new data source, shown; the source, or null.
CComPtr<IDataSource> DragDrawings(CVANTRELUser& session) {
    CComPtr<IVantrelFolder> folder;
    CComPtr<IVantrelSelection> selection;
    if (FAILED(session.GetFolder(CComBSTR(u"DEMO_DOCUMENT"), &folder)) ||
        FAILED(folder->CreateSelection(&selection)) ||
        FAILED(selection->And(CComBSTR(u"FILE_NAME IS NOT NULL"))) ||
        FAILED(selection->DoUpdate())) {
        PrintDemoFailure("no selection of DEMO_DOCUMENT (see errlog.err)");
        return nullptr;
    }
    CComPtr<IDataSource> source;
    platform::com::CreateDataTransferObject(IID_IDataSource, reinterpret_cast<void**>(&source));
    LONG handle = platform::com::RegisterUnknownHandle(source);
    LONG effects = 0;
    const HRESULT hr = folder->PutSelectionInDataSource(selection, &handle, &effects);
    platform::com::RevokeUnknownHandle(handle);
    PrintLine("the drawings of DEMO_DOCUMENT that have a document file, dragged:");
    PrintLine("PutSelectionInDataSource -> " + Hex(hr) + ", effects " + std::to_string(effects));
    CComPtr<IDataObject> data;
    source->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data));
    FORMATETC format{};
    for (ULONG i = 0; data->EnumFormat(i, &format) == S_OK; ++i)
        PrintLine("  format " + FormatName(format.cfFormat));
    const FORMATETC files{CF_HDROP, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (SUCCEEDED(data->GetData(&files, &medium))) {
        for (const std::string& name : platform::os::DropFileNames(medium.hGlobal))
            PrintLine("  file " + name);
        ReleaseStgMedium(&medium);
    }
    return SUCCEEDED(hr) ? source : nullptr;
}

// Drops the data on ELEMENT as a desktop client does: the effect, then the drop with it.
void DropOnElement(CVANTRELUser& session, const std::string& what, IDataSource* source) {
    CComPtr<IVantrelFolder> folder;
    if (source == nullptr || FAILED(session.GetFolder(CComBSTR(u"ELEMENT"), &folder)))
        return;
    const LONG handle = platform::com::RegisterUnknownHandle(source);
    LONG effect = 0;
    folder->GetDropEffect(nullptr, 0, handle, -1, &effect);
    PrintLine(what + " dropped on ELEMENT: GetDropEffect -> " + std::to_string(effect));
    if (effect == 0) {
        platform::com::RevokeUnknownHandle(handle);
        return;
    }
    const HRESULT dropped = folder->DoDrop(nullptr, effect, handle, -1);
    PrintLine("DoDrop -> " + Hex(dropped));
    if (FAILED(dropped))
        PrintDemoFailure("the drop of " + what + " failed (see errlog.err)");
}

CComPtr<IDataSource> NewSource() {
    CComPtr<IDataSource> source;
    platform::com::CreateDataTransferObject(IID_IDataSource, reinterpret_cast<void**>(&source));
    return source;
}

// A mail message as the mail program offers it: the message as a "FileContents" storage and the
// text table of the dragged messages.
CComPtr<IDataSource> MailMessage() {
    CComPtr<IDataSource> source = NewSource();
    const std::vector<unsigned char> image = platform::com::MinimalCompoundFile(kMailMessageClass);
    const CLIPFORMAT contents = static_cast<CLIPFORMAT>(RegisterClipboardFormat("FileContents"));
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTORAGE;
    platform::com::CreateStorageOnImage(image.data(), image.size(), &medium.pstg);
    const FORMATETC item{contents, DVASPECT_CONTENT, 0, TYMED_ISTORAGE};
    source->CacheData(contents, &medium, &item);
    const std::string table = "From\tSubject\tReceived\t\r\nAnna\tPump offer\t01.02.2024\t\r\n";
    HGLOBAL text = GlobalAlloc(GHND, table.size() + 1);
    std::memcpy(GlobalLock(text), table.data(), table.size());
    const FORMATETC textFormat{CF_TEXT, DVASPECT_CONTENT, 0, TYMED_HGLOBAL};
    source->CacheGlobalData(CF_TEXT, text, &textFormat);
    return source;
}

// Shows the companion files of the saved messages in the directory.
void ShowCompanions(const fs::path& directory) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(directory, error)) {
        if (entry.path().extension() != ".env")
            continue;
        PrintLine("its companion " + platform::com::Utf8ToAnsi(entry.path().filename().string()) +
                  ":");
        std::FILE* file = std::fopen(entry.path().c_str(), "r");
        char line[512];
        while (file != nullptr && std::fgets(line, sizeof line, file) != nullptr) {
            std::string text = line;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            PrintLine("  " + text);
        }
        if (file != nullptr)
            std::fclose(file);
    }
}

} // namespace

void ShowDragAndDrop() {
    PrintSection("Drag and drop");
    const auto made = MakeDemoDatabase(kFolder, false, "demo", true);
    if (!made)
        return;
    const CComPtr<CVANTRELUser> session = LogInDemoUser(*made);
    if (!session)
        return;
    try {
        if (!AddDrawings(*session)) {
            PrintDemoFailure("the drawings' files cannot be written");
            return;
        }
        DropOnElement(*session, "the drawings", DragDrawings(*session));

        const fs::path file = fs::absolute(fs::path(kFolder) / "drawing.txt");
        std::FILE* written = std::fopen(file.c_str(), "w");
        if (written != nullptr) {
            std::fputs("A drawing from the file manager\n", written);
            std::fclose(written);
        }
        CComPtr<IDataSource> files = NewSource();
        // The session names the file in its code page.
        files->CacheGlobalData(
            CF_HDROP, platform::os::NewDropFilesBlock({platform::com::Utf8ToAnsi(file.string())}),
            nullptr);
        DropOnElement(*session, "a file", files);

        // The message files are kept in the temporary directory for the handler: here one of
        // the demo's own.
        const fs::path messages = fs::absolute(fs::path(kFolder) / "messages");
        fs::create_directories(messages);
        const char* previous = std::getenv("TMPDIR");
        const std::optional<std::string> kept =
            previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
        setenv("TMPDIR", messages.c_str(), 1);
        DropOnElement(*session, "a mail message", MailMessage());
        if (kept)
            setenv("TMPDIR", kept->c_str(), 1);
        else
            unsetenv("TMPDIR");
        ShowCompanions(messages);
    } catch (const _com_error& e) {
        PrintDemoFailure("database error: " + e.Description().ToAnsi());
    }
}
