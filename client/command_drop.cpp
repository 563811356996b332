// "vantrel drop": a drop on a folder as the desktop client makes one: the data object of the
// source (files as a shell file list, mail messages as the mail program offers them, or a
// selection dragged from a folder of this session), its effect asked of the folder, and the drop
// carried out with that effect when it is not 0. The objects go to the module as the handles it
// hands out for them.
#include "client/commands.h"

#include "client/exit_status.h"
#include "client/module_session.h"
#include "client/terminal.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/com_ptr.h"
#include "platform/com/data_transfer_object.h"
#include "platform/com/storage.h"
#include "platform/os/drop_files.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

// The bytes of the file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// The files as the client finds them before it works in the installation folder: absolute paths
// as the system names them (code page 1252) and their contents. kExitUsage (told) for a file that
// cannot be read.
int ReadSourceFiles(const std::vector<std::string>& files, std::vector<std::string>& paths,
                    std::vector<std::string>& contents) {
    for (const std::string& file : files) {
        std::string bytes;
        if (!ReadWholeFile(file, bytes))
            return Fail(kExitUsage, "cannot read " + platform::com::Utf8ToAnsi(file) + ": " +
                                        std::strerror(errno));
        std::error_code error;
        paths.push_back(platform::com::Utf8ToAnsi(std::filesystem::absolute(file, error).string()));
        contents.push_back(std::move(bytes));
    }
    return kExitDone;
}

// A global block holding the text and a terminating zero; null when memory runs out.
HGLOBAL TextBlock(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GHND, text.size() + 1);
    if (void* bytes = GlobalLock(block))
        std::memcpy(bytes, text.data(), text.size());
    GlobalUnlock(block);
    return block;
}

// The data of the files or mail messages in the data source.
HRESULT FillSource(const ClientOptions& options, const std::vector<std::string>& paths,
                   const std::vector<std::string>& contents, const std::string& mailText,
                   IDataSource& source) {
    if (options.dropSource == DropSource::kFiles) {
        return source.CacheGlobalData(CF_HDROP, platform::os::NewDropFilesBlock(paths), nullptr);
    }
    const CLIPFORMAT contentsFormat =
        static_cast<CLIPFORMAT>(RegisterClipboardFormat("FileContents"));
    for (std::size_t i = 0; i < contents.size(); ++i) {
        STGMEDIUM medium{};
        medium.tymed = TYMED_ISTORAGE;
        HRESULT hr = platform::com::CreateStorageOnImage(
            reinterpret_cast<const BYTE*>(contents[i].data()), contents[i].size(), &medium.pstg);
        const FORMATETC item{contentsFormat, DVASPECT_CONTENT, static_cast<LONG>(i),
                             TYMED_ISTORAGE};
        if (SUCCEEDED(hr))
            hr = source.CacheData(contentsFormat, &medium, &item);
        if (FAILED(hr))
            return hr;
    }
    if (!options.mailText)
        return S_OK;
    const FORMATETC text{CF_TEXT, DVASPECT_CONTENT, 0, TYMED_HGLOBAL};
    return source.CacheGlobalData(CF_TEXT, TextBlock(mailText), &text);
}

// The record id of the first record of the folder that the condition selects: kExitDone, or
// kExitFolder (told).
int RecordIdOn(IVantrelFolder& folder, const ClientOptions& options, LONG& recordId) {
    CComPtr<IVantrelSelection> selection;
    HRESULT hr = folder.CreateSelection(&selection);
    if (SUCCEEDED(hr) && selection)
        hr = selection->And(CComBSTR(std::string_view(*options.dropOn)));
    if (SUCCEEDED(hr) && selection)
        hr = selection->DoUpdate();
    if (FAILED(hr) || !selection)
        return FailCall(kExitFolder, "the selection of " + options.folder + " failed", hr);
    hr = selection->GetRecId(0, &recordId);
    if (FAILED(hr))
        return FailCall(kExitFolder, "no record of " + options.folder + " meets the condition", hr);
    return kExitDone;
}

// The name of a clipboard format as the client shows it.
std::string FormatName(CLIPFORMAT format) {
    if (format == CF_HDROP)
        return "CF_HDROP";
    if (format == CF_TEXT)
        return "CF_TEXT";
    char name[512];
    return GetClipboardFormatName(format, name, sizeof name) > 0 ? name : std::to_string(format);
}

// Shows what the drag put into the data source: its formats and the files of its file list.
void ShowDraggedData(IDataObject& data) {
    FORMATETC format{};
    for (ULONG i = 0; data.EnumFormat(i, &format) == S_OK; ++i)
        PrintLine("format: " + FormatName(format.cfFormat));
    const FORMATETC files{CF_HDROP, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (FAILED(data.GetData(&files, &medium)))
        return;
    for (const std::string& name : platform::os::DropFileNames(medium.hGlobal))
        PrintLine("file: " + name);
    ReleaseStgMedium(&medium);
}

// The selection of the dragged folder, made as "select" makes it and read whole, put into the
// data source through the folder: kExitDone, or the status of the failure told.
int DragSelection(ModuleSession& session, const ClientOptions& options, IDataSource& source) {
    const std::string& name = options.dragFolder;
    CComPtr<IVantrelFolder> folder;
    HRESULT hr = session.user->GetFolder(CComBSTR(std::string_view(name)), &folder);
    if (FAILED(hr) || !folder)
        return FailCall(kExitFolder, "no folder " + name, hr);
    CComPtr<IVantrelSelection> selection;
    hr = folder->CreateSelection(&selection);
    if (SUCCEEDED(hr) && selection && options.condition)
        hr = selection->And(CComBSTR(std::string_view(*options.condition)));
    if (SUCCEEDED(hr) && selection)
        hr = selection->DoUpdate();
    if (FAILED(hr) || !selection)
        return FailCall(kExitFolder, "the selection of " + name + " failed", hr);
    VARIANT_BOOL running = VARIANT_TRUE;
    while (SUCCEEDED(selection->IsUpdateRunning(&running)) && running != VARIANT_FALSE)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    LONG handle = session.module->RegisterHandle(&source);
    LONG effects = 0;
    hr = folder->PutSelectionInDataSource(selection, &handle, &effects);
    session.module->RevokeHandle(handle);
    if (FAILED(hr))
        return FailCall(kExitOther, "the selection of " + name + " cannot be dragged", hr);
    PrintLine("effects allowed: " + std::to_string(effects));
    return kExitDone;
}

} // namespace

int RunDrop(const ClientOptions& options) {
    std::vector<std::string> paths;
    std::vector<std::string> contents;
    if (const int status = ReadSourceFiles(options.dropFiles, paths, contents); status != kExitDone)
        return status;
    std::string mailText;
    if (options.mailText && !ReadWholeFile(*options.mailText, mailText))
        return Fail(kExitUsage, "cannot read " + platform::com::Utf8ToAnsi(*options.mailText) +
                                    ": " + std::strerror(errno));

    LoginCredentials credentials;
    ModuleSession session;
    if (const int status = LogIn(options, credentials, session); status != kExitDone)
        return status;
    credentials.password.reset();

    CComPtr<IVantrelFolder> folder;
    HRESULT hr = session.user->GetFolder(CComBSTR(std::string_view(options.folder)), &folder);
    if (FAILED(hr) || !folder)
        return FailCall(kExitFolder, "no folder " + options.folder, hr);
    LONG recordId = -1;
    if (options.dropOn) {
        if (const int status = RecordIdOn(*folder, options, recordId); status != kExitDone)
            return status;
    }

    CComPtr<IDataSource> source;
    hr =
        platform::com::CreateDataTransferObject(IID_IDataSource, reinterpret_cast<void**>(&source));
    if (FAILED(hr))
        return FailCall(kExitOther, "no data object can be made", hr);
    if (options.dropSource == DropSource::kSelection) {
        if (const int status = DragSelection(session, options, *source); status != kExitDone)
            return status;
    } else if (FAILED(hr = FillSource(options, paths, contents, mailText, *source))) {
        return FailCall(kExitOther, "the dropped data cannot be made", hr);
    }
    CComPtr<IDataObject> data;
    hr = source->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data));
    if (FAILED(hr))
        return FailCall(kExitOther, "the data source is no data object", hr);
    if (options.dropSource == DropSource::kSelection)
        ShowDraggedData(*data);

    // No view: the console shows none. The drop gives up the handle; without a drop the client
    // gives it up itself.
    const LONG handle = session.module->RegisterHandle(data);
    LONG effect = 0;
    hr = folder->GetDropEffect(nullptr, options.keyState, handle, recordId, &effect);
    if (FAILED(hr)) {
        session.module->RevokeHandle(handle);
        return FailCall(kExitOther, "no drop effect for " + options.folder, hr);
    }
    PrintLine("effect: " + std::to_string(effect));
    if (effect == 0) {
        session.module->RevokeHandle(handle);
        return kExitDone;
    }
    hr = folder->DoDrop(nullptr, effect, handle, recordId);
    PrintLine("DoDrop: " + HexCode(hr));
    if (FAILED(hr))
        return FailCall(kExitOther, "the drop on " + options.folder + " failed", hr);
    return kExitDone;
}
