// The named record buffers' work with the session: the insert with its start status, the
// client's edit, the key generation by entity type, calls of functions, and the copies of the
// record's document files.
#include "base/heap_text.h"
#include "dataobjects/named_record_buffer.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "dataobjects/export_file_rows.h"
#include "dataobjects/folder_by_name.h"
#include "interfaces/session.h"
#include "interfaces/type_model.h"
#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"
#include "script/qelenv.h"
#include "script/subst_scan.h"
#include "script/subst_status.h"
#include "script/vtl_db_wd.h"
#include "types/doc_type_definitions.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The W letter of the element rights.
constexpr int kWriteRight = 0x2;

// A context of the session holding the record (and so its folder).
void HoldRecord(VTL_DB_WD& context, ISession* session, IRecordBuffer* record) {
    context.setCU(session);
    context.setIRecordBuffer(record);
}

bool HasField(IRecordBuffer* record, const char* name) {
    // The field itself is dropped again. A lookup that succeeds but hands back no field counts as
    // missing too.
    CComPtr<IWydField> field;
    return SUCCEEDED(record->GetField(CComVariant(std::string_view(name)), &field)) &&
           field != nullptr;
}

std::string Substituted(VTL_DB_WD& context, const char* text) {
    // A failed substitution and an empty result both come out as "". KeyGen calls substitute
    // directly for its items, where the two must be told apart.
    return take_heap_text(heap_text_failure_as_none(context.substitute(text))).value_or("");
}

std::string FolderName(IVantrelFolder* folder) {
    CComBSTR name;
    if (folder == nullptr || FAILED(folder->get_Name(&name)))
        return "";
    return name.ToAnsi();
}

} // namespace

int NamedRecordBuffer::Insert(const char* name) {
    NamedRecordBufferEntry* entry = Find(name);
    if (entry == nullptr)
        return -1;
    IRecordBuffer* record = entry->GetCurrent();
    VTL_DB_WD context;
    // The status calls below take this context, so the session and the record have to be in it
    // before the first of them.
    HoldRecord(context, m_session, record);
    ISubstStatus* status = m_session->GetStatus();
    const char* statusField = status->GetStatusFieldName(&context);
    // Decides both halves of the status work: a record without the status field gets no start
    // status and runs no command after the insert.
    const bool withStatus = !empty(statusField) && HasField(record, statusField);
    if (withStatus) {
        // Without a start status the record keeps the status key it was given.
        const char* start = status->GetStartStatusKey(&context);
        // Written before the insert, so that the record is stored with its start status already in
        // place.
        if (!empty(start))
            entry->SetValues(statusField, start);
    }
    const HRESULT inserted = record->Insert();
    // Only S_OK itself runs the command; another success code is returned without it.
    if (withStatus && inserted == S_OK) {
        // The key is asked for again after the insert, so the command fits the status the record
        // now has, whether that is the start status or the one it came with.
        const char* command = status->GetOnEnterByKey(status->GetStatusKey(&context));
        if (!empty(command))
            m_session->DispatchFunction(&context, skipspace(command), nullptr, nullptr);
    }
    // The command's result is not passed on; the caller sees how the insert went.
    return inserted;
}

int NamedRecordBuffer::Edit(const char* name, const char* configName, bool modal) {
    if (Traced())
        errplog(3703, "(%d(%d)) NamedRecordBuffer::Edit( \"%s\", \"%s\", %s )",
                m_session->GetSessionNumber(), static_cast<int>(m_session->GetReferenceCount()),
                name ? name : "", configName ? configName : "", modal ? "modal" : "not modal");
    NamedRecordBufferEntry* entry = Find(name);
    if (entry == nullptr)
        return -1;
    const CComPtr<IRecordBuffer> record = entry->GetCurrent(); // held for the client's call
    VTL_DB_WD context;
    HoldRecord(context, m_session, record);
    const int rights = context.getElementRights();
    // Tests the one bit: rights of 0x6 open the editor, rights of 0x5 do not.
    if ((rights & kWriteRight) != 0)
        return m_session->UIEditRecord(m_session->GetProductInfo(0).c_str(), configName, record,
                                       modal);
    if (Traced()) {
        // The owner text serves the trace alone, so it is substituted only when tracing is on.
        const std::string owner = Substituted(
            context, "Owner=#OWNER, OwnerGroup=#OWNER_GROUP, Rights=#RIGHTS, Etype=#(Etype)");
        errplog(3704,
                "%d (%d), NamedRecordBuffer::Edit() -> -2; access denied! DynamicRights()-> %x; "
                "StaticRights()-> %x; %s",
                m_session->GetSessionNumber(), static_cast<int>(m_session->GetReferenceCount()),
                static_cast<unsigned>(rights), static_cast<unsigned>(context.getTypeRights()),
                owner.c_str());
    }
    // The text goes through "%s": a translation holding "%" is no format.
    m_session->InfoMessageF(
        "%s", m_session->GetUtexText("TxQELS549 Sie haben nicht gen\xfcgend Rechte.").c_str());
    return -2;
}

int NamedRecordBuffer::KeyGen(const char* name, const char* type) {
    NamedRecordBufferEntry* entry = Find(name);
    if (entry == nullptr)
        return -1;
    IRecordBuffer* record = entry->GetCurrent();
    VTL_DB_WD context;
    HoldRecord(context, m_session, record);
    // A type of "Order" looks for "OrderKeyGen", a null type for plain "KeyGen".
    const std::string symbol = std::string(type != nullptr ? type : "") + "KeyGen";
    std::string items;
    ITypeModel* model = context.getTypeModel();
    if (model == nullptr || !model->GetProperty(&context, symbol.c_str(), items)) {
        const std::string entityType = take_heap_text(context.getEntityType()).value_or("");
        errplog(3701, "Error: Attribute %s not found at EntityType %s", symbol.c_str(),
                entityType.c_str());
        return -2;
    }

    // The new values are worked out on a record of the entity type's identity folder, or of the
    // record's own folder when the type names none.
    CComPtr<IVantrelFolder> identity;
    // Must be worked out while the context still holds the named record, whose entity type
    // supplies the folder; further down the context changes to the new record.
    const std::string identityName = Substituted(context, "#(ETYPE IdentityFolder)");
    if (!empty(identityName.c_str()))
        GetFolderA(m_session, identityName, &identity);
    // The test is on the folder, not on the name, so the record's own folder also steps in when
    // the named folder could not be had.
    if (identity == nullptr)
        record->get_Folder(&identity);
    CComPtr<IRecordBuffer> made;
    if (identity == nullptr || FAILED(identity->CreateBuffer(&made)) || made == nullptr) {
        // The log names the folder that refused, or the name that was looked for when no folder
        // was found at all.
        const std::string folderName = identity != nullptr ? FolderName(identity) : identityName;
        errplog(3702, "Error: Cannot create a RecordBuffer at Folder %s", folderName.c_str());
        return -3;
    }
    // From here two records are in play: the expressions read the new one, which starts with the
    // named record's values, while the results are written to both.
    made->Merge(record);
    context.setIRecordBuffer(made);

    std::string generated = "Generated_Fields=";
    int first = 0;
    int number = 0;
    // getnextarg walks a char pointer through the list and the loop writes a NUL over each equals
    // sign, so the work is done on a private, NUL-terminated copy.
    std::vector<char> list(items.begin(), items.end());
    list.push_back('\0');
    char* cursor = list.data();
    while (char* item = getnextarg(&cursor)) {
        // Counted before any item is skipped, so the result is a position in the list: when the
        // first two items change nothing and the third does, KeyGen returns 3.
        ++number;
        // The first equals sign splits the item, so "NO=a=b" means the field NO with the
        // expression "a=b".
        char* equals = std::strchr(item, '=');
        if (equals == nullptr)
            continue;
        *equals = '\0';
        const std::optional<std::string> value =
            take_heap_text(heap_text_failure_as_none(context.substitute(equals + 1)));
        std::optional<std::string> held = entry->GetValueText(m_session, item);
        // An item is passed over when its expression fails or the field yields no value. An
        // expression that gives an empty text is not a failure and goes on to the comparison.
        if (!value || !held)
            continue;
        // The held text is padded to the field's length, so "A7   " must lose its blanks to equal
        // "A7". For a text of blanks only, find_last_not_of gives npos, adding 1 wraps to 0, and
        // the whole text is erased.
        held->erase(held->find_last_not_of(' ') + 1);
        if (*held == *value)
            continue;
        generated += std::string(item) + " ";
        // The named record gets the value first, then the working record does, so that expressions
        // of later items see the keys generated by earlier ones.
        entry->SetValues(item, value->c_str());
        made->SetValue(CComVariant(std::string_view(item)),
                       value->empty() ? CComVariant() : CComVariant(std::string_view(*value)));
        if (first == 0)
            first = number;
    }
    // Also put when no field changed, with an empty list, so that the names from an earlier run
    // are not taken for this one's.
    m_session->GetEnvironment().put(generated.c_str());
    return first;
}

int NamedRecordBuffer::Call(const char* name, VTL_DB_WD* context, const char* function,
                            const char* argument, const char* text) {
    NamedRecordBufferEntry* entry = Find(name);
    if (entry == nullptr)
        return -1;
    VTL_DB_WD call(context);
    // True for a new context, and for a copied one that carried no session.
    if (call.getCU() == nullptr)
        call.setCU(m_session);
    // The folder and selection copied from the caller do not belong to the named record, so they
    // are taken out before that record goes in.
    call.setIFolder(nullptr);
    call.setISelection(nullptr);
    // Without a view of its own the entry leaves the copied context's view in place.
    if (entry->GetView() != nullptr)
        call.setIView(entry->GetView());
    call.setIRecordBuffer(entry->GetCurrent());
    call.SetActElement(nullptr);
    return m_session->DispatchFunction(&call, function, argument, text);
}

int NamedRecordBuffer::ExportFiles(const char* name, const char* destination) {
    NamedRecordBufferEntry* entry = Find(name);
    if (entry == nullptr || empty(destination))
        return -2;
    CDTY_VTL* docTypes = m_session->GetDty();
    // A result apart from -2: the name and the destination were good, but the session has no
    // document types to copy with.
    if (docTypes == nullptr)
        return -1;
    VTL_DB_WD context;
    HoldRecord(context, m_session, entry->GetCurrent());
    // The type is read through a context holding this record and kept as a string of its own for
    // the copy call.
    const std::string fileType = context.getFileType();
    const int copied = docTypes->CopyDocFilesToDir(&context, fileType.c_str(), destination);
    // Within an export the row is written with the export's end, or not at all; outside one the
    // files are copied whatever becomes of the row, a refused row is in the error log.
    (void)CExportFileRows::Write(*m_session, entry->GetCurrent(), destination);
    return copied;
}

int NamedRecordBuffer::ImportFiles(const char* name, const char* source, const char* docType,
                                   const char* fileName) {
    NamedRecordBufferEntry* entry = Find(name);
    if (entry == nullptr || empty(source))
        return -2;
    IRecordBuffer* record = entry->GetCurrent();
    // Both fields are needed; without them nothing is copied and no log row is written, and that
    // counts as success.
    if (!HasField(record, "FILE_TYPE") || !HasField(record, "FILE_NAME"))
        return 0;
    CDTY_VTL* docTypes = m_session->GetDty();
    if (docTypes == nullptr)
        return -1;
    VTL_DB_WD context;
    HoldRecord(context, m_session, record);
    const std::string fileType = context.getFileType();
    // Null arguments become empty texts, since both are joined into the log text below.
    const std::string type = docType != nullptr ? docType : "";
    const std::string file = fileName != nullptr ? fileName : "";
    const int copied = docTypes->CopyDocFilesFromDir(&context, fileType.c_str(), source,
                                                     type.c_str(), file.c_str());
    // With file type PDF, type Letter and file a.pdf the row reads: PDF "Letter" "a.pdf". Missing
    // arguments leave empty quotes, so the places stay the same.
    const std::string text = fileType + " \"" + type + "\" \"" + file + "\"";
    // The files are copied whatever becomes of the log row; a refused row is in the error log.
    (void)m_session->WriteLog(&context, LogEvent::kImportFile, text.c_str());
    return copied;
}
