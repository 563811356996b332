// The folder as the target of a drop: which kind of data is dropped (the system's own selection
// snapshots, a shell file list, mail messages), the effect that the folder's script functions
// allow while the mouse moves, and the drop itself, which hands the prepared data to the
// folder's drop handler. The data object comes as the handle the client registered it under;
// a drop gives that handle up, whatever its outcome.
#include "dataobjects/vantrel_folder.h"

#include "base/error_log.h"
#include "dataobjects/drag_drop_texts.h"
#include "dataobjects/drag_source_selection.h"
#include "dataobjects/ole_selection_list.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/script_literal.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_ptr.h"
#include "platform/com/data_object.h"
#include "platform/com/unknown_handles.h"
#include "platform/os/drop_files.h"
#include "script/vtl_db_wd.h"
#include "types/object_model.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kOwnFormatStart = "VantrelSys.";
constexpr std::size_t kOwnFormatStartLength = 11;
constexpr int kFormatNameSize = 512;
constexpr UINT kFirstRegisteredFormat = 0xC000;
// The condition bits that keep a handler from running: its first condition or rights, its
// second condition.
constexpr int kHandlerRefused = 0x1 | 0x2;
constexpr int kDroppedFileLogCode = 2170;

// {00020D0B-0000-0000-C000-000000000046}: a stored mail message.
constexpr CLSID kMailMessageClass = {
    0x00020D0B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The dropped shell file list. Each name goes into a handler's argument as one quoted word
// (dataobjects::QuotedPathList); a name holding both kinds of quote cannot be one word, would end
// its quotes and add arguments of the sender's choosing: it is left out (and logged when asked,
// once per call of the folder).
std::vector<std::string> DroppedFileNames(IDataObject& data, bool logLeftOut) {
    const FORMATETC format{CF_HDROP, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (FAILED(data.GetData(&format, &medium)))
        return {};
    std::vector<std::string> names;
    if (medium.tymed == TYMED_HGLOBAL)
        names = platform::os::DropFileNames(medium.hGlobal);
    ReleaseStgMedium(&medium);
    std::erase_if(names, [logLeftOut](const std::string& name) {
        if (subst_quoted_word(name))
            return false;
        if (logLeftOut)
            errplog(kDroppedFileLogCode,
                    "Dropped file left out, its name holds both kinds of quote: %s", name.c_str());
        return true;
    });
    return names;
}

// The number of dropped "FileContents" storages, and whether the first is a mail message.
int CountMessages(IDataObject& data, bool& mail) {
    mail = false;
    const CLIPFORMAT contents = static_cast<CLIPFORMAT>(RegisterClipboardFormat("FileContents"));
    int count = 0;
    for (LONG index = 0; contents != 0; ++index) {
        const FORMATETC format{contents, DVASPECT_CONTENT, index, TYMED_ISTORAGE};
        STGMEDIUM medium{};
        if (FAILED(data.GetData(&format, &medium)))
            break;
        bool readable = medium.tymed == TYMED_ISTORAGE;
        if (readable && index == 0) {
            CLSID clsid = CLSID_NULL;
            readable = SUCCEEDED(ReadClassStg(medium.pstg, &clsid));
            mail = readable && IsEqualGUID(clsid, kMailMessageClass);
        }
        ReleaseStgMedium(&medium);
        if (!readable)
            break;
        ++count;
    }
    return count;
}

// The drop handler's name: "OnDrop" on a record, else "OnXDrop", and the suffix.
std::string HandlerName(bool onRecord, const char* suffix) {
    return std::string(onRecord ? "OnDrop" : "OnXDrop") + suffix;
}

// Calls the handler when it exists; its result is not looked at.
void CallHandler(CObjectModel* objectModel, VTL_DB_WD& context, const std::string& handler,
                 const std::string& argument) {
    if (objectModel != nullptr && objectModel->FunctionExists(&context, handler.c_str()))
        objectModel->CallFunction(&context, handler.c_str(), argument.c_str(), "");
}

} // namespace

int CVantrelFolder::GetDropDataKind(IDataObject* data, char* formatName, int& fileCount,
                                    std::string& singleFileName, int& messageCount) {
    formatName[0] = '\0';
    fileCount = 0;
    singleFileName.clear();
    messageCount = 0;
    if (data == nullptr)
        return 0;
    int kind = 0;
    FORMATETC format{};
    for (ULONG i = 0; kind == 0 && data->EnumFormat(i, &format) == S_OK; ++i) {
        if (format.cfFormat >= kFirstRegisteredFormat) {
            GetClipboardFormatName(format.cfFormat, formatName, kFormatNameSize);
            const FORMATETC own{format.cfFormat, DVASPECT_CONTENT, -1,
                                TYMED_HGLOBAL | TYMED_ISTREAM | TYMED_ISTORAGE};
            if (std::strncmp(formatName, kOwnFormatStart, kOwnFormatStartLength) == 0 &&
                data->QueryGetData(&own) == S_OK)
                kind |= kDropOwnData;
            else
                formatName[0] = '\0';
        } else if (format.cfFormat == CF_HDROP) {
            kind |= kDropFiles;
        }
    }
    const std::vector<std::string> files = DroppedFileNames(*data, true);
    fileCount = static_cast<int>(files.size());
    if (fileCount == 1)
        singleFileName = dataobjects::QuotedPathList(files);
    bool mail = false;
    messageCount = CountMessages(*data, mail);
    if (mail)
        kind |= kDropMail;
    return kind;
}

LONG CVantrelFolder::EvalDropEffect(VTL_DB_WD& context, LONG keyState, int kind,
                                    const char* formatName, int fileCount,
                                    const std::string& singleFileName, int messageCount) {
    const char* keyMode = dataobjects::KeyMode(keyState);
    std::string name = context.getIRecordBuffer() != nullptr ? "GetDropEffect" : "GetXDropEffect";
    std::string argument;
    if ((kind & kDropOwnData) != 0) {
        name += "Intern";
        argument = std::string(formatName + kOwnFormatStartLength) + " " + keyMode;
    } else if ((kind & kDropFiles) != 0) {
        name += "Extern";
        argument = std::string("FileName ") + keyMode + " " + std::to_string(fileCount) + " " +
                   singleFileName;
    } else if ((kind & kDropMail) != 0) {
        name += "Extern";
        argument = std::string("Outlook ") + keyMode + " " + std::to_string(messageCount);
    } else {
        // Data of no known kind has no effect function.
        return 0;
    }
    CObjectModel* objectModel = GetObjectModel();
    return objectModel != nullptr
               ? objectModel->CallFunction(&context, name.c_str(), argument.c_str(), "")
               : 0;
}

std::string CVantrelFolder::GetDroppedFiles(IDataObject* data) {
    return data != nullptr ? dataobjects::QuotedPathList(DroppedFileNames(*data, false))
                           : std::string();
}

HRESULT CVantrelFolder::GetDropEffect(IViewBase* pView, LONG keyState, LONG pOleDataObject,
                                      LONG RecIdAtDropPosition, LONG* pEffect) {
    if (pEffect == nullptr)
        return E_POINTER;
    *pEffect = 0;
    CComPtr<IDataObject> data;
    if (FAILED(platform::com::ResolveUnknownHandle(pOleDataObject, IID_IDataObject,
                                                   reinterpret_cast<void**>(&data))))
        return E_INVALIDARG;
    try {
        char formatName[kFormatNameSize];
        int fileCount = 0;
        int messageCount = 0;
        std::string singleFileName;
        const int kind = GetDropDataKind(data, formatName, fileCount, singleFileName, messageCount);

        VTL_DB_WD context;
        CComPtr<IRecordBuffer> record;
        if (RecIdAtDropPosition >= 0 && SUCCEEDED(GetRecordAtRecId(RecIdAtDropPosition, &record)) &&
            record != nullptr) {
            context.setIRecordBuffer(record);
        } else {
            // A record that cannot be had makes the drop one on no record.
            CComBSTR entityType;
            if (SUCCEEDED(get_EntityType(&entityType)))
                context.setRootEntity(entityType.ToAnsi().c_str());
        }
        context.setIView(pView);
        context.setIFolder(this);

        LONG effect = EvalDropEffect(context, keyState, kind, formatName, fileCount, singleFileName,
                                     messageCount);
        if (effect != 0) {
            const char* suffix = (kind & kDropOwnData) != 0               ? "Intern"
                                 : (kind & (kDropFiles | kDropMail)) != 0 ? "Extern"
                                                                          : "";
            CObjectModel* objectModel = GetObjectModel();
            const std::string handler = HandlerName(context.getIRecordBuffer() != nullptr, suffix);
            const int condition = objectModel != nullptr
                                      ? objectModel->CheckCondition(&context, handler.c_str(), "")
                                      : -1;
            if (condition < 0 || (condition & kHandlerRefused) != 0)
                effect = 0;
        }
        *pEffect = effect;
    } catch (...) {
        *pEffect = 0;
    }
    return S_OK;
}

HRESULT CVantrelFolder::DoDrop(IViewBase* pView, LONG Effect, LONG pOleDataObject,
                               LONG RecIdAtDropPosition) {
    m_menuStateCache.SetKey(0);
    // The client hands the data object over with the call: its handle is given up here.
    CComPtr<IDataObject> data;
    const HRESULT resolved = platform::com::ResolveUnknownHandle(pOleDataObject, IID_IDataObject,
                                                                 reinterpret_cast<void**>(&data));
    platform::com::RevokeUnknownHandle(pOleDataObject);
    if (FAILED(resolved))
        return E_INVALIDARG;
    try {
        char formatName[kFormatNameSize];
        int fileCount = 0;
        int messageCount = 0;
        std::string singleFileName;
        const int kind = GetDropDataKind(data, formatName, fileCount, singleFileName, messageCount);
        const std::string dropMode = dataobjects::DropMode(Effect);

        VTL_DB_WD context;
        context.setIFolder(this);
        context.setIView(pView);
        bool onRecord = false;
        if (RecIdAtDropPosition >= 0) {
            CComPtr<IRecordBuffer> record;
            const HRESULT hr = GetRecordAtRecId(RecIdAtDropPosition, &record);
            if (FAILED(hr))
                return hr;
            if (record == nullptr)
                return E_FAIL;
            context.setIRecordBuffer(record);
            onRecord = true;
        } else {
            CComBSTR entityType;
            if (SUCCEEDED(get_EntityType(&entityType)))
                context.setRootEntity(entityType.ToAnsi().c_str());
        }
        CObjectModel* objectModel = GetObjectModel();

        if ((kind & kDropOwnData) != 0) {
            const std::string argument =
                std::string(formatName + kOwnFormatStartLength) + " " + dropMode + " DRAGSOURCE";
            CComPtr<IVantrelSelection> selection;
            HRESULT hr = CreateSelection(&selection);
            if (FAILED(hr))
                return hr;
            COleSelectionList snapshots;
            if (ReadObjectListFromDataObject(snapshots, data, formatName) == 0)
                return E_FAIL;
            hr = selection->DeSerialize(snapshots.Handle());
            if (FAILED(hr))
                return hr;
            CComPtr<IVantrelFolder> folder;
            hr = selection->get_Folder(&folder);
            if (FAILED(hr))
                return hr;
            const DragSourceSelection dragSource(m_session, folder, selection);
            CallHandler(objectModel, context, HandlerName(onRecord, "Intern"), argument);
            return S_OK;
        }
        if ((kind & kDropMail) == 0) {
            CallHandler(objectModel, context, HandlerName(onRecord, "Extern"),
                        dropMode + " FileName " + GetDroppedFiles(data));
            return S_OK;
        }
        HRESULT saved = S_OK;
        const std::string messages = SaveDroppedMessages(data, saved);
        if (!messages.empty())
            CallHandler(objectModel, context, HandlerName(onRecord, "Extern"),
                        dropMode + " Outlook " + messages);
        return saved;
    } catch (...) {
        return E_FAIL;
    }
}
