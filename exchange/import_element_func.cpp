// "___ImportElement": one staged element (with its structure) into the database.
#include "exchange/import_element_func.h"

#include "base/kernel_rights.h"
#include "base/text_scan.h"
#include "base/trimmed_text.h"
#include "exchange/export_step.h"
#include "exchange/import_args.h"
#include "exchange/import_copy.h"
#include "exchange/marked_element_keys.h"
#include "exchange/staging_tables.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "jobs/status.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_variant.h"
#include "script/vtl_db_wd.h"

#include <strings.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kRefused = -1;

CComBSTR Bstr(const std::string& text) {
    return CComBSTR(std::string_view(text));
}

class ImportElement {
public:
    ImportElement(CPublicFuncVTL& function, ISession& session, VTL_DB_WD* wd, const char* text,
                  const exchange::ImportElementArgs& args)
        : m_function(function), m_session(session), m_wd(wd), m_text(text), m_args(args) {}

    int Run() {
        int result = 0;
        m_elements = exchange::StagingTableNameOrEmpty(Substituted(m_wd, "#DBNAME"));
        if (m_elements.empty() || !StagingTableExists(m_wd, m_elements))
            return result;
        Statement("UPDATE " + m_elements + " SET QEL_MARK_FLAG = 0 WHERE QEL_MARK_FLAG <> 0");
        m_links = exchange::StagingTableNameOrEmpty(Substituted(m_wd, "QEL_X#(DBNAME:s4)"));
        m_history = exchange::StagingTableNameOrEmpty(Substituted(m_wd, "QEL_H#(DBNAME:s4)"));
        m_key = Substituted(m_wd, "#QELKEY");
        // The right to import was the right to call the function: from here on, what is
        // imported is written whatever rights the staged and imported rows give the user.
        const KernelRights kernel(m_session.GetKernelRightsCounter());
        IRecordBuffer* record = m_wd->getIRecordBuffer();
        record->Load(nullptr);
        result = m_function.CallPublic(m_wd, "___ChangeField", "QEL_MARK_FLAG=1", m_text);
        MarkHistory();
        if (const int links = MarkLinks(); links != 0)
            result = links;
        if (m_args.structure && result == 0 && m_linkSelection != nullptr)
            result = MarkStructure();
        CComPtr<IVantrelFolder> staging;
        m_session.GetFolder(Bstr(m_elements), &staging);
        CollectMarkedElementKeys(staging, m_keys, m_list);
        SelectExisting();
        // Their results are overwritten by the copy's.
        MoveExisting();
        // The rows, links and history of the import arrive together or not at all: run again
        // over the same staging tables, an import cut short brings what is missing.
        result = exchange::CopyImportedRows(m_session,
                                            {m_elements, m_linkSelection != nullptr ? m_links : "",
                                             m_key, m_historyTakesPart ? m_history : ""});
        if (result != 0)
            return result;
        result = CallForMarked(std::string("ImportElement") + (m_args.silent ? " -silent" : ""));
        if (m_session.IsLogEventEnabled(LogEvent::kImport))
            CallForMarked("___LogWrite VTL_IMPORT ");
        if (const int last = NewElements(); last != kNoStatusChange)
            result = last;
        return result;
    }

private:
    static constexpr int kNoStatusChange = -32768;

    std::string Substituted(VTL_DB_WD* context, const std::string& text) const {
        return exchange::SubstitutedText(m_function, context, text);
    }

    int Statement(const std::string& statement) {
        return m_function.CallPublic(m_wd, "___YRQCmd", statement.c_str(), m_text);
    }

    // The history rows of the element's identifier, for documents and parts.
    void MarkHistory() {
        const std::string ident = Substituted(m_wd, "#IDENT");
        const std::string isHistoryType =
            Substituted(m_wd, "#(=isEtype(\"QEL.DOC\")||isEtype(\"QEL.PART\"))");
        m_historyTakesPart = !m_history.empty() && StagingTableExists(m_wd, m_history) &&
                             !base::TrimmedText(ident).empty() &&
                             ident.find_first_of("'\"") == std::string::npos &&
                             strncasecmp(isHistoryType.c_str(), "TRUE", 4) == 0;
        if (!m_historyTakesPart)
            return;
        Statement("UPDATE " + m_history + " SET QEL_MARK_FLAG = 0 WHERE QEL_MARK_FLAG <> 0");
        const std::string mark =
            "'db=" + m_history + "' \"IDENT='" + ident + "'\" ___ChangeField QEL_MARK_FLAG=1";
        m_function.CallPublic(m_wd, "___ForAllRela", mark.c_str(), m_text);
    }

    // The staged links of the element, selected; the statement's result.
    int MarkLinks() {
        if (m_links.empty() || !StagingTableExists(m_wd, m_links) ||
            !exchange::IsDecimalNumber(m_key))
            return 0;
        const int cleared =
            Statement("UPDATE " + m_links + " SET QEL_MARK_FLAG=0 WHERE QEL_MARK_FLAG <> 0");
        CComPtr<IVantrelFolder> folder;
        if (FAILED(m_session.GetFolder(Bstr(m_links), &folder)) || folder == nullptr ||
            FAILED(folder->CreateSelection(&m_linkSelection)) || m_linkSelection == nullptr)
            return cleared;
        m_linkSelection->And(Bstr("PARENT_QELKEY=" + m_key + " OR CHILD_QELKEY=" + m_key));
        m_linkSelection->DoUpdate();
        return cleared;
    }

    // The link rows of the selection, each in a context derived from the caller's.
    std::vector<CComPtr<IRecordBuffer>> LinkRows() {
        std::vector<CComPtr<IRecordBuffer>> rows;
        LONG count = 0;
        if (m_linkSelection != nullptr)
            m_linkSelection->get_Count(&count);
        for (LONG position = 0; position < count; ++position) {
            CComPtr<IRecordBuffer> row;
            if (SUCCEEDED(m_linkSelection->GetRecordAt(position, &row)) && row != nullptr)
                rows.push_back(row);
        }
        return rows;
    }

    std::string RowValue(IRecordBuffer* row, const char* text) const {
        CComBSTR value;
        if (FAILED(row->Substitute(Bstr(text), &value)))
            return "";
        return value.ToAnsi();
    }

    // Both staged ends of every link of the element.
    int MarkStructure() {
        int result = 0;
        for (const CComPtr<IRecordBuffer>& row : LinkRows()) {
            if (!exchange::IsDecimalNumber(RowValue(row, "#PARENT_QELKEY")) ||
                !exchange::IsDecimalNumber(RowValue(row, "#CHILD_QELKEY")))
                continue;
            VTL_DB_WD link(*m_wd);
            link.setIRecordBuffer(row);
            link.setISelection(nullptr);
            const std::string mark = "'db=" + m_elements +
                                     "' \"QELKEY=#PARENT_QELKEY OR QELKEY=#CHILD_QELKEY\" "
                                     "___ChangeField QEL_MARK_FLAG=1";
            result = m_function.CallPublic(&link, "___ForAllRela", mark.c_str(), m_text);
        }
        return result;
    }

    // The marked elements that exist in ELEMENT, selected in a context of that folder.
    void SelectExisting() {
        if (m_list.empty())
            return;
        if (FAILED(m_session.GetFolder(Bstr("ELEMENT"), &m_elementFolder)) ||
            m_elementFolder == nullptr || FAILED(m_elementFolder->CreateSelection(&m_existing)) ||
            m_existing == nullptr)
            return;
        m_existing->And(Bstr("QELKEY in (" + m_list + ")"));
        m_existing->DoUpdate();
        LONG count = 0;
        m_existing->get_Count(&count);
        for (LONG position = 0; position < count; ++position) {
            CComPtr<IRecordBuffer> record;
            if (SUCCEEDED(m_existing->GetRecordAt(position, &record)) && record != nullptr)
                m_existingRecords.push_back(record);
        }
    }

    // The status change along the Import transition from the record's status: its result, or
    // kNoStatusChange when there is none.
    int ChangeAlongImport(VTL_DB_WD& context) {
        const std::string next =
            base::TrimmedText(Substituted(&context, "#(StatusNextUid import)"));
        if (next.empty())
            return kNoStatusChange;
        const std::string target =
            base::TrimmedText(Substituted(&context, "#(StatusUid " + next + ")"));
        if (target.empty())
            return kNoStatusChange;
        const std::string change = "'db=#(ETYPE IdentityFolder)' \"QELKEY=#QELKEY\" "
                                   "___ChangeStatus -next:" +
                                   target + " -silent";
        return m_session.DispatchFunction(&context, "___ForRela", change.c_str(), m_text);
    }

    // Existing elements moved along their Import transitions before they are overwritten.
    void MoveExisting() {
        VTL_DB_WD context(*m_wd);
        context.setIFolder(m_elementFolder);
        context.setISelection(m_existing);
        for (const CComPtr<IRecordBuffer>& record : m_existingRecords) {
            context.setIRecordBuffer(record);
            if (ChangeAlongImport(context) != kNoStatusChange)
                m_keys.erase(RowValue(record, "#QELKEY"));
        }
    }

    int CallForMarked(const std::string& call) {
        const std::string argument = "'db=#DBNAME' \"QEL_MARK_FLAG=1\" " + call;
        return m_function.CallPublic(m_wd, "___ForAllRela", argument.c_str(), m_text);
    }

    // The elements not moved before the copy: their staged status written, its entry commands
    // run for an import, then its Import transition.
    int NewElements() {
        int result = kNoStatusChange;
        if (m_keys.empty() || m_existing == nullptr)
            return result;
        std::string keys;
        for (const auto& [key, status] : m_keys)
            keys += (keys.empty() ? "" : ",") + key;
        m_existing->ClearCriteria();
        m_existing->And(Bstr("QELKEY in (" + keys + ")"));
        m_existing->DoUpdate();
        LONG count = 0;
        m_existing->get_Count(&count);
        VTL_DB_WD context(*m_wd);
        context.setIFolder(m_elementFolder);
        context.setISelection(m_existing);
        for (LONG position = 0; position < count; ++position) {
            CComPtr<IRecordBuffer> record;
            if (FAILED(m_existing->GetRecordAt(position, &record)) || record == nullptr)
                continue;
            const KernelRights kernel(m_session.GetKernelRightsCounter());
            const auto staged = m_keys.find(RowValue(record, "#QELKEY"));
            // The row as the copy left it, then the session's default ownership and site fields
            // (Load's argument -1): a default is written even where the record read before the
            // copy held the same value.
            record->Load(nullptr);
            record->Load(reinterpret_cast<IRecordBuffer*>(~static_cast<std::uintptr_t>(0)));
            context.setIRecordBuffer(record);
            if (staged != m_keys.end()) {
                record->SetValue(CComVariant(std::string_view("STATUSKEY")),
                                 CComVariant(std::string_view(staged->second)));
                record->Update();
            }
            RunOnEnter(context);
            if (const int changed = ChangeAlongImport(context); changed != kNoStatusChange)
                result = changed;
        }
        return result;
    }

    // The entry commands of the record's status, as for an import, on the record in its
    // identity folder.
    void RunOnEnter(VTL_DB_WD& context) {
        const std::string folderName = Substituted(&context, "#(ETYPE IdentityFolder)");
        const std::string criterion = Substituted(&context, "QELKEY=#QELKEY");
        if (base::TrimmedText(folderName).empty() || base::TrimmedText(criterion).empty())
            return;
        CComPtr<IVantrelFolder> identity;
        CComPtr<IVantrelSelection> selection;
        if (FAILED(m_session.GetFolder(Bstr(folderName), &identity)) || identity == nullptr ||
            FAILED(identity->CreateSelection(&selection)) || selection == nullptr)
            return;
        selection->And(Bstr(criterion));
        selection->DoUpdate();
        LONG count = 0;
        selection->get_Count(&count);
        CComPtr<IRecordBuffer> record;
        if (count != 1 || FAILED(selection->GetRecordAt(0, &record)) || record == nullptr)
            return;
        record->Load(nullptr);
        VTL_DB_WD entered(*m_wd);
        entered.setIRecordBuffer(record);
        entered.setISelection(nullptr);
        if (auto* status = dynamic_cast<STATUS*>(m_session.GetStatus()))
            status->RunOnEnter(&entered, "__IMPORT__");
    }

    CPublicFuncVTL& m_function;
    ISession& m_session;
    VTL_DB_WD* m_wd;
    const char* m_text;
    const exchange::ImportElementArgs& m_args;
    std::string m_elements;
    std::string m_links;
    std::string m_history;
    std::string m_key;
    bool m_historyTakesPart = false;
    CComPtr<IVantrelSelection> m_linkSelection;
    exchange::MarkedKeys m_keys;
    std::string m_list;
    CComPtr<IVantrelFolder> m_elementFolder;
    CComPtr<IVantrelSelection> m_existing;
    std::vector<CComPtr<IRecordBuffer>> m_existingRecords;
};

} // namespace

int CImportElement_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = GetUser();
    if (wd == nullptr || session == nullptr || wd->getIRecordBuffer() == nullptr)
        return kRefused;
    // An empty argument, or one that substitutes to nothing, reads as an empty line.
    const std::string line =
        exchange::SubstitutedStepArgument(*this, context, argument).value_or("");
    const exchange::ImportElementArgs args = exchange::ReadImportElementArgs(line);
    // The check of the context's record (record mode): the whole argument would make it read
    // "-struct" as an import map's name. It changes staging rows only, whose rights would come
    // from whatever element columns the package carries (an export carries no OWNER or RIGHTS):
    // it runs with kernel rights, and the user's rights count on the database's elements.
    int checked = 0;
    {
        const KernelRights kernel(session->GetKernelRightsCounter());
        checked = CallPublic(wd, "___ImportCheck", args.silent ? "-silent" : "", text);
    }
    if (checked != 0)
        return checked;
    ImportElement run(*this, *session, wd, text, args);
    return run.Run();
}
