// "___WriteQelXml": the records of a named map written into an export data file through a
// record function.
#include "exchange/write_qel_xml_func.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "exchange/xml_export_args.h"
#include "interfaces/export_xml_doc.h"
#include "interfaces/named_maps.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "script/vtl_db_wd.h"
#include "types/object_model.h"

#include <cstdint>
#include <mutex>

namespace {

constexpr int kNoContext = -1;
constexpr int kNoMap = 2;
constexpr int kBadArgument = 3;
constexpr int kNotWritten = 4;

// The folder the entry's name stands for: an element type's identity folder, a type with a
// database view itself, or a folder the session has open; empty when none.
std::string FolderOfName(ISession& session, const std::string& name) {
    if (name.empty())
        return "";
    if (CObjectModel* model = session.GetObjectModel()) {
        std::string value;
        if (model->GetTypeSymbol(name.c_str(), "IdentityFolder", value))
            return value;
        if (model->GetTypeSymbol(name.c_str(), "DBVIEW", value))
            return name;
    }
    std::string upper = name;
    base::ansi_upper(upper);
    const std::lock_guard<std::recursive_mutex> guard(session.GetCriticalSection());
    return session.GetFolderMap().contains(upper) ? name : "";
}

// The stored record of the id in the folder, or null; unread is set when the database failed to
// give it (its reason logged), not when the folder holds no such record.
CComPtr<IRecordBuffer> RecordOf(ISession& session, const std::string& folderName, LONG id,
                                bool& unread) {
    CComPtr<IVantrelFolder> folder;
    CComPtr<IRecordBuffer> record;
    if (FAILED(session.GetFolder(CComBSTR(std::string_view(folderName)), &folder)) ||
        folder == nullptr)
        return nullptr;
    const std::uint64_t failures = session.GetDatabaseFailureCount();
    const HRESULT read = folder->GetRecordAtRecId(id, &record);
    unread =
        record == nullptr && (SUCCEEDED(read) || session.GetDatabaseFailureCount() != failures);
    return SUCCEEDED(read) ? record : nullptr;
}

// Clears the running flag when the walk ends.
class RunningFlag {
public:
    explicit RunningFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~RunningFlag() { m_flag = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& m_flag;
};

} // namespace

int CWriteQelXml_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = GetUser();
    if (wd == nullptr || session == nullptr)
        return kNoContext;
    if (m_running) {
        errplog(1011,
                "___WriteQelXml(%s): a record function of a running ___WriteQelXml may not "
                "start another one",
                argument != nullptr ? argument : "");
        return kNoContext;
    }
    if (empty(argument))
        return kBadArgument;
    char* substituted = heap_text_failure_as_none(Substitute(wd, argument));
    const std::string line = substituted != nullptr ? substituted : "";
    str_free(&substituted);
    const std::optional<exchange::WriteQelXmlArgs> args = exchange::ReadWriteQelXmlArgs(line);
    if (!args)
        return kBadArgument;
    INamedMaps* maps = session->GetNamedMaps();
    const INamedMaps::Entries* entries = maps != nullptr ? maps->FindMap(args->map) : nullptr;
    if (entries == nullptr || entries->empty())
        return kNoMap;

    const RunningFlag running(m_running);
    IExportXmlDoc* document = session->NewExportXmlDoc(args->file.c_str());
    if (document == nullptr || !document->IsOpen())
        return kNotWritten;
    const std::size_t total = entries->size();
    const std::string further = empty(args->rest.c_str()) ? "" : " " + args->rest;
    CObjectModel* model = session->GetObjectModel();
    std::size_t handled = 0;
    int result = 0;
    maps->VisitCopy(args->map, [&](const std::string& key, const std::string& value) {
        if (result != 0)
            return;
        ++handled;
        const exchange::MapEntryTarget target = exchange::ReadMapEntryValue(value);
        const std::string folder = FolderOfName(*session, target.name);
        const std::optional<LONG> id = exchange::RecordIdOfKey(key);
        bool unread = false;
        const CComPtr<IRecordBuffer> record =
            !folder.empty() && id ? RecordOf(*session, folder, *id, unread) : nullptr;
        // A record the database failed to give leaves the data file short of it: not written.
        if (unread)
            result = kNotWritten;
        if (record != nullptr && model != nullptr) {
            VTL_DB_WD call;
            call.setCU(session);
            call.setIRecordBuffer(record);
            // The further text was substituted above: a procedure takes it as it is, so that a
            // folder's name in it reaches the procedure's words as the name it is.
            call.callFlags |= kModeArgumentIsData;
            const std::string callArgument = std::string(1, target.flag) + further;
            result = model->CallFunction(&call, args->function.c_str(), callArgument.c_str(), text);
        }
        const std::string progress =
            folder + " " + std::to_string(handled) + " (" + std::to_string(total) + ")";
        CallPublic(wd, "___Statusbar", progress.c_str(), text);
    });
    return document->Close() ? result : kNotWritten;
}
