// "___ImportElement": one staged element (with its structure) into the database.
#include "exchange/import_element_func.h"

#include "base/kernel_rights.h"
#include "base/text_scan.h"
#include "base/trimmed_text.h"
#include "database/operation_unit.h"
#include "exchange/export_step.h"
#include "exchange/import_args.h"
#include "exchange/import_copy.h"
#include "exchange/import_keys.h"
#include "exchange/import_lock.h"
#include "exchange/import_progress.h"
#include "exchange/import_refusal.h"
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

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kRefused = -1;
constexpr int kFailed = -1;

CComBSTR Bstr(const std::string& text) {
    return CComBSTR(std::string_view(text));
}

class ImportElement {
public:
    ImportElement(CPublicFuncVTL& function, ISession& session, VTL_DB_WD* wd, const char* text,
                  const exchange::ImportElementArgs& args)
        : m_function(function), m_session(session), m_wd(wd), m_text(text), m_args(args) {}

    int Run() {
        m_elements = exchange::StagingTableNameOrEmpty(ValueFailureAsEmpty(m_wd, "#DBNAME"));
        m_key = exchange::CanonicalKey(ValueFailureAsEmpty(m_wd, "#QELKEY"));
        // A structure that has arrived wholly costs a look at the element's own steps, in its
        // staged row as the caller read it or else in the table: an export of a selection makes
        // every element a master, and the import calls each.
        if (m_args.structure && !m_elements.empty() &&
            (StructureArrivedInRow() ||
             exchange::ImportProgress(m_session, m_elements, "").StructureArrived(m_key)))
            return 0;
        // A staging table the catalogue cannot tell of is not taken for none: the import fails.
        const std::optional<bool> stagedTable =
            m_elements.empty() ? false : exchange::StagingTableOpens(m_wd, m_elements);
        if (!stagedTable)
            return Failed(exchange::RefusalReason(m_function, m_wd, "#TxIMP1131", m_elements));
        const bool staged = *stagedTable;
        // The steps that reach outside the staging tables (ImportElement, log rows, statuses
        // and their commands) run in one session at a time, which reads the steps done once it
        // holds the lock.
        if (staged) {
            m_lock = LockElementImport(m_session, m_elements);
            if (m_lock == nullptr)
                return Failed(exchange::RefusalReason(m_function, m_wd, "#TxIMP1136", m_elements));
        }
        m_links = exchange::StagingTableNameOrEmpty(ValueFailureAsEmpty(m_wd, "QEL_X#(DBNAME:s4)"));
        m_history =
            exchange::StagingTableNameOrEmpty(ValueFailureAsEmpty(m_wd, "QEL_H#(DBNAME:s4)"));
        // Links staged in a table that cannot be read are not left out: the import fails.
        const std::optional<bool> linksStaged = staged && exchange::IsDecimalNumber(m_key)
                                                    ? exchange::StagingTableOpens(m_wd, m_links)
                                                    : false;
        if (!linksStaged)
            return Failed(exchange::RefusalReason(m_function, m_wd, "#TxIMP1131", m_links));
        const bool linksTakePart = *linksStaged;
        if (staged) {
            m_progress.emplace(m_session, m_elements, linksTakePart ? m_links : "");
            if (!m_progress->AddStepsColumn())
                return Failed();
        }
        // The steps the element has done: the check compares the staged row with the database
        // before its copy, and an element already copied by an import cut short is not compared
        // again.
        int own = 0;
        if (m_progress && exchange::IsDecimalNumber(m_key)) {
            const std::optional<exchange::StepsByKey> done = m_progress->Done({m_key});
            if (!done)
                return Failed();
            own = done->contains(m_key) ? done->at(m_key) : 0;
        }
        if (!(own & exchange::kStepCopied)) {
            if (const int checked = Check(); checked != 0)
                return checked;
        }
        if (!staged)
            return 0;
        // The right to import was the right to call the function: from here on, what is
        // imported is written whatever rights the staged and imported rows give the user.
        const KernelRights kernel(m_session.GetKernelRightsCounter());
        if (FAILED(m_wd->getIRecordBuffer()->Load(nullptr)))
            return Failed(exchange::RefusalReason(m_function, m_wd, "#TxIMP1131",
                                                  exchange::CurrentErrorReason()));
        if (!exchange::IsDecimalNumber(m_key))
            return ImportUnkeyed();
        // The elements of this import with the steps each has done: those done wholly by an
        // earlier run are not imported again.
        std::optional<exchange::StepsByKey> done =
            m_args.structure ? m_progress->Structure(m_key) : m_progress->Done({m_key});
        if (!done)
            return Failed();
        m_done = std::move(*done);
        // Only the staged rows of the elements not yet done are read as records: a structure
        // imported earlier costs its keys, not its records, again.
        exchange::KeySet pending;
        for (const auto& [key, steps] : m_done)
            if ((steps & exchange::kStepDone) == 0)
                pending.insert(key);
        CComPtr<IVantrelFolder> staging;
        m_session.GetFolder(Bstr(m_elements), &staging);
        m_staged = exchange::ReadStagedElements(staging, pending);
        if (m_staged.size() != pending.size())
            return Failed(exchange::RefusalReason(m_function, m_wd, "#TxIMP1132", m_elements));
        if (!LeaveOutConflicts(linksTakePart))
            return Failed();
        if (m_staged.empty() && !m_leftOut.empty())
            return Failed(m_leftOut);
        // A call that finds everything arrived imports nothing and leaves the marks of the last
        // import that did.
        if (m_staged.empty())
            return m_args.structure && !StructureDone() ? Failed() : 0;
        // An import the key range cannot hold whole is refused before anything of it is written.
        if (std::string reason; !exchange::KeysLeft(m_session,
                                                    exchange::kKeysPerImportedElement *
                                                        static_cast<long long>(m_staged.size()),
                                                    reason))
            return Failed(exchange::RefusalReason(m_function, m_wd, "#TxIMP1137", reason));
        if (!ClearMarks())
            return StatementFailed();
        int result = 0;
        exchange::KeySet copied;
        for (const auto& [key, element] : m_staged)
            if (!(m_done[key] & exchange::kStepCopied))
                copied.insert(key);
        if (!copied.empty()) {
            if (!Mark(copied))
                return StatementFailed();
            std::vector<IRecordBuffer*> rows;
            for (const std::string& key : copied)
                rows.push_back(m_staged[key].record);
            const std::optional<bool> history = MarkHistory(rows);
            if (!history ||
                (linksTakePart && Statement("UPDATE " + m_links +
                                            " SET QEL_MARK_FLAG = 0 WHERE QEL_MARK_FLAG = 1") != 0))
                return StatementFailed();
            if (const int moved = MoveExisting(copied); moved != 0)
                return moved;
            if (m_readFailed)
                return kFailed;
            // The rows, links and history of the import arrive together, known as copied, or
            // not at all.
            result =
                exchange::CopyImportedRows(m_session, {m_elements, linksTakePart ? m_links : "",
                                                       copied, *history ? m_history : ""});
            if (result != 0)
                return WriteFailed("#TxIMP1133", m_key);
            if (const int refused = LeaveOutRefusedCopies(copied); refused != 0)
                return refused;
            for (const std::string& key : copied)
                m_done[key] |= exchange::kStepCopied;
            // The history rows the copy left out (another element's or revision's row here
            // bears the key) are told with the reason the import gives.
            if (*history) {
                const std::optional<exchange::ConflictsByKey> conflicts =
                    m_progress->HistoryConflicts(m_history);
                if (!conflicts)
                    return Failed();
                for (const auto& [key, description] : *conflicts)
                    LeaveOut(description);
            }
        }
        // The copy takes the marked rows, so the rows of the import that an earlier run copied
        // are marked only now: from here on, and until the next import or check clears them,
        // exactly the rows of this import carry the mark, which the configured functions may read.
        exchange::KeySet earlier;
        for (const auto& [key, steps] : m_done)
            if (copied.count(key) == 0)
                earlier.insert(key);
        if (!Mark(earlier))
            return StatementFailed();
        if (const int called = CallImportElement(); called == kFailed)
            return called;
        else if (called != kNotCalled)
            result = called;
        if (const int logged = WriteLogRows(); logged != 0)
            return logged;
        if (const int last = NewElements(); last != kNoStatusChange)
            result = last;
        if (m_args.structure && !StructureDone())
            return Failed();
        if (m_readFailed)
            return kFailed;
        if (!m_leftOut.empty())
            return Failed(m_leftOut);
        return result;
    }

private:
    static constexpr int kNoStatusChange = -32768;
    static constexpr int kNotCalled = -32769;
    // What the event log answers for a row it did not write on purpose (the event or the logging
    // off): anything below is a row the database refused.
    static constexpr int kLogNotWritten = -1;
    // The error log's code of a transaction of the import that cannot begin or commit.
    static constexpr int kLogCode = 2071;

    // A text told to the user: a value that cannot be read shows as empty.
    std::string Message(VTL_DB_WD* context, const std::string& text) const {
        return exchange::MessageText(m_function, context, text);
    }
    // A value the import goes on with: one that cannot be read (logged) is taken as empty, which
    // names no staging table, key, status or folder.
    std::string ValueFailureAsEmpty(VTL_DB_WD* context, const std::string& text) const {
        return exchange::SubstitutedText(m_function, context, text).textOr("").value_or("");
    }

    // The statement run: 0, else non-zero with the server's reason in CMD_ERROR_DESCRIPTION.
    [[nodiscard]] int Statement(const std::string& statement) {
        return m_function.CallPublic(m_wd, "___YRQCmd", statement.c_str(), m_text);
    }
    // Failed for a statement on the staging tables that failed.
    int StatementFailed() {
        return Failed(
            exchange::RefusalReason(m_function, m_wd, "#TxIMP1131",
                                    base::TrimmedText(Message(m_wd, "$CMD_ERROR_DESCRIPTION"))));
    }
    // Failed for a write of the element of the key that the database refused, with the reason
    // it gave: the element's import ends there, and its step stays undone for the finishing line.
    int WriteFailed(const char* textId, const std::string& key) {
        return Failed(exchange::RefusalReason(m_function, m_wd, textId,
                                              key + ": " + exchange::CurrentErrorReason()));
    }

    // True when the context's staged row, as read, holds the step kStepStructureDone; false
    // when it does not or has no such column. The step is never taken back, so a row read
    // earlier may lack it but never holds it wrongly.
    bool StructureArrivedInRow() const {
        CComVariant steps;
        return SUCCEEDED(
                   m_wd->getIRecordBuffer()->GetValue(CComVariant(u"QEL_IMP_DONE"), &steps)) &&
               SUCCEEDED(steps.ChangeType(VT_I4)) &&
               (steps.lVal & exchange::kStepStructureDone) != 0;
    }

    // A failed import: the reason to the error log and the status line (and, unless silent, a
    // message box); kFailed.
    int Failed(const std::string& reason) {
        exchange::TellImportProblem(m_function, m_wd, "#TxIMP1130", reason, m_args.silent);
        return kFailed;
    }
    // Failed for a read or change of the import's progress that failed.
    int Failed() {
        return Failed(
            exchange::RefusalReason(m_function, m_wd, "#TxIMP1131", m_progress->Failure()));
    }

    // Once every element of the structure has done every step, each of them keeps that its
    // structure has arrived: an import of the structure from any of them then does nothing.
    // False, with the failure kept, when that cannot be kept.
    [[nodiscard]] bool StructureDone() {
        if (!m_leftOut.empty())
            return true;
        exchange::KeySet arrived;
        for (const auto& [key, steps] : m_done) {
            if ((steps & exchange::kStepDone) == 0)
                return true;
            if ((steps & exchange::kStepStructureDone) == 0)
                arrived.insert(key);
        }
        return arrived.empty() || m_progress->RecordStructureDone(arrived);
    }

    // The check of the context's record (record mode): the whole argument would make it read
    // "-struct" as an import map's name. It changes staging rows only, whose rights would come
    // from whatever element columns the package carries (an export carries no OWNER or RIGHTS):
    // it runs with kernel rights, and the user's rights count on the database's elements.
    int Check() {
        const KernelRights kernel(m_session.GetKernelRightsCounter());
        return m_function.CallPublic(m_wd, "___ImportCheck", m_args.silent ? "-silent" : "",
                                     m_text);
    }

    // The staged elements the check found to be conflicts (bit 1 of QEL_IMP_STATUS: another record
    // here bears the key) leave the import: nothing of them, their links or history is written
    // over that record. So do the staged links of the import's elements that are conflicts (a
    // link of other ends here, or to an element that is a conflict), which the copy leaves out.
    // Their descriptions, joined, are kept as the reason the import gives. The statuses are read
    // from the staging tables, as the staged rows read in a selection need not hold them. False
    // when they cannot be read.
    [[nodiscard]] bool LeaveOutConflicts(bool links) {
        exchange::KeySet keys;
        for (const auto& [key, element] : m_staged)
            keys.insert(key);
        const std::optional<exchange::ConflictsByKey> elements = m_progress->ElementConflicts(keys);
        if (!elements)
            return false;
        for (const auto& [key, description] : *elements) {
            LeaveOut(description);
            m_done.erase(key);
            m_staged.erase(key);
        }
        if (!links)
            return true;
        keys.clear();
        for (const auto& [key, steps] : m_done)
            keys.insert(key);
        const std::optional<exchange::ConflictsByKey> conflicts = m_progress->LinkConflicts(keys);
        if (!conflicts)
            return false;
        for (const auto& [key, description] : *conflicts)
            LeaveOut(description);
        return true;
    }
    void LeaveOut(std::string_view description) {
        constexpr std::string_view kLeftOut = "not imported: ";
        if (description.starts_with(kLeftOut))
            description.remove_prefix(kLeftOut.size());
        m_leftOut += m_leftOut.empty() ? kLeftOut : "; ";
        m_leftOut += description;
    }

    // The staged elements the copy left out as conflicts (a row naming a table that is no element
    // table) leave the import as the conflicts the check found do: told with their reasons,
    // unmarked, so that no later step (ImportElement, the log rows, the statuses, the steps done)
    // takes them for imported. 0; the import's failure when they cannot be read or unmarked.
    [[nodiscard]] int LeaveOutRefusedCopies(exchange::KeySet& copied) {
        const std::optional<exchange::ConflictsByKey> refused =
            m_progress->ElementConflicts(copied);
        if (!refused)
            return Failed();
        exchange::KeySet keys;
        for (const auto& [key, description] : *refused) {
            LeaveOut(description);
            m_done.erase(key);
            m_staged.erase(key);
            copied.erase(key);
            keys.insert(key);
        }
        for (const std::string& list : exchange::ListsOf(keys))
            if (Statement("UPDATE " + m_elements + " SET QEL_MARK_FLAG = 0 WHERE QELKEY IN (" +
                          list + ")") != 0)
                return StatementFailed();
        return 0;
    }

    // The marks of the staged elements cleared where set: false when the statement failed.
    [[nodiscard]] bool ClearMarks() {
        return Statement("UPDATE " + m_elements +
                         " SET QEL_MARK_FLAG = 0 WHERE QEL_MARK_FLAG = 1") == 0;
    }

    // The staged elements of the keys marked: false when a statement failed.
    [[nodiscard]] bool Mark(const exchange::KeySet& keys) {
        for (const std::string& list : exchange::ListsOf(keys))
            if (Statement("UPDATE " + m_elements + " SET QEL_MARK_FLAG = 1 WHERE QELKEY IN (" +
                          list + ")") != 0)
                return false;
        return true;
    }

    // A staged element whose key is no decimal number: the row alone, marked, copied and handed
    // to ImportElement, without links, status passes or steps kept.
    int ImportUnkeyed() {
        if (!ClearMarks())
            return StatementFailed();
        if (m_function.CallPublic(m_wd, "___ChangeField", "QEL_MARK_FLAG=1", m_text) != 0)
            return WriteFailed("#TxIMP1133", m_key);
        const std::optional<bool> history = MarkHistory({m_wd->getIRecordBuffer()});
        if (!history)
            return StatementFailed();
        int result =
            exchange::CopyImportedRows(m_session, {m_elements, "", {}, *history ? m_history : ""});
        if (result != 0)
            return WriteFailed("#TxIMP1133", m_key);
        const std::string call = "'db=#DBNAME' \"QEL_MARK_FLAG=1\" ImportElement" +
                                 std::string(m_args.silent ? " -silent" : "");
        result = m_function.CallPublic(m_wd, "___ForAllRela", call.c_str(), m_text);
        if (m_session.IsLogEventEnabled(LogEvent::kImport) &&
            m_function.CallPublic(m_wd, "___ForAllRela",
                                  "'db=#DBNAME' \"QEL_MARK_FLAG=1\" ___LogWrite VTL_IMPORT ",
                                  m_text) < kLogNotWritten)
            return WriteFailed("#TxIMP1134", m_key);
        return result;
    }

    // The history rows of the staged elements to copy, for documents and parts whose identifier
    // holds no quote; true when any history row takes part, nothing when a statement failed or
    // the history staging table cannot be read.
    [[nodiscard]] std::optional<bool> MarkHistory(const std::vector<IRecordBuffer*>& elements) {
        const std::optional<bool> staged = exchange::StagingTableOpens(m_wd, m_history);
        if (!staged || !*staged)
            return staged;
        std::vector<std::string> idents;
        for (IRecordBuffer* element : elements) {
            VTL_DB_WD row(*m_wd);
            row.setIRecordBuffer(element);
            row.setISelection(nullptr);
            const std::string ident = ValueFailureAsEmpty(&row, "#IDENT");
            const std::string isHistoryType =
                ValueFailureAsEmpty(&row, "#(=isEtype(\"QEL.DOC\")||isEtype(\"QEL.PART\"))");
            if (!base::TrimmedText(ident).empty() &&
                ident.find_first_of("'\"") == std::string::npos &&
                strncasecmp(isHistoryType.c_str(), "TRUE", 4) == 0)
                idents.push_back("'" + ident + "'");
        }
        if (idents.empty())
            return false;
        if (Statement("UPDATE " + m_history + " SET QEL_MARK_FLAG = 0 WHERE QEL_MARK_FLAG = 1") !=
            0)
            return std::nullopt;
        for (const std::string& list : exchange::ListsOf(idents))
            if (Statement("UPDATE " + m_history + " SET QEL_MARK_FLAG = 1 WHERE IDENT IN (" + list +
                          ")") != 0)
                return std::nullopt;
        return true;
    }

    std::string RowValue(IRecordBuffer* row, const char* text) const {
        CComBSTR value;
        if (FAILED(row->Substitute(Bstr(text), &value)))
            return "";
        return value.ToAnsi();
    }

    // The records of ELEMENT of the keys, read in a selection of that folder, at most
    // kMaxListItems keys at a time.
    std::vector<CComPtr<IRecordBuffer>> SelectInDatabase(const exchange::KeySet& keys) {
        std::vector<CComPtr<IRecordBuffer>> records;
        // A folder that cannot be opened (a read that failed, its reason logged) fails the
        // import as a read that fails does.
        if (m_elementFolder == nullptr &&
            (FAILED(m_session.GetFolder(Bstr("ELEMENT"), &m_elementFolder)) ||
             m_elementFolder == nullptr || FAILED(m_elementFolder->CreateSelection(&m_existing)) ||
             m_existing == nullptr)) {
            m_elementFolder.Release();
            m_readFailed = true;
            return records;
        }
        if (m_existing == nullptr) {
            m_readFailed = true;
            return records;
        }
        for (const std::string& list : exchange::ListsOf(keys)) {
            m_existing->ClearCriteria();
            m_existing->And(Bstr("QELKEY in (" + list + ")"));
            LONG count = 0;
            // A read that fails (its reason logged by the selection) gives none of the records
            // and fails the import: no step is taken on a part of them.
            if (FAILED(m_existing->DoUpdate()) || FAILED(m_existing->get_Count(&count))) {
                m_readFailed = true;
                return {};
            }
            for (LONG position = 0; position < count; ++position) {
                CComPtr<IRecordBuffer> record;
                if (FAILED(m_existing->GetRecordAt(position, &record)) || record == nullptr) {
                    m_readFailed = true;
                    return {};
                }
                records.push_back(record);
            }
        }
        return records;
    }

    // A context derived from the caller's on the record of ELEMENT.
    VTL_DB_WD InElements(IRecordBuffer* record) const {
        VTL_DB_WD context(*m_wd);
        context.setIFolder(m_elementFolder);
        context.setISelection(m_existing);
        context.setIRecordBuffer(record);
        return context;
    }

    // The target of the Import transition from the record's status; empty when there is none.
    std::string ImportTarget(VTL_DB_WD& context) {
        const std::string next =
            base::TrimmedText(ValueFailureAsEmpty(&context, "#(StatusNextUid import)"));
        return next.empty()
                   ? ""
                   : base::TrimmedText(ValueFailureAsEmpty(&context, "#(StatusUid " + next + ")"));
    }

    // The status change to the target: its result.
    int ChangeStatus(VTL_DB_WD& context, const std::string& target) {
        const std::string change = "'db=#(ETYPE IdentityFolder)' \"QELKEY=#QELKEY\" "
                                   "___ChangeStatus -next:" +
                                   target + " -silent";
        return m_session.DispatchFunction(&context, "___ForRela", change.c_str(), m_text);
    }

    // Keeps the step as done for the element, with the target of the Import transition it is
    // about to take when one is given: false, with the failure kept, when it cannot be kept.
    [[nodiscard]] bool Done(const std::string& key, int step, const std::string& target = "") {
        if (!m_progress->Record(key, step, target))
            return false;
        m_done[key] |= step;
        return true;
    }

    // True when the element of the context holds the status kept as the target of its Import
    // transition: a run cut short made that move after keeping it.
    bool Arrived(const std::string& key, VTL_DB_WD& context) {
        const std::string target = base::TrimmedText(m_progress->Target(key));
        return !target.empty() &&
               strcasecmp(
                   target.c_str(),
                   base::TrimmedText(ValueFailureAsEmpty(&context, "#(status:id)")).c_str()) == 0;
    }

    // Existing elements to copy moved along their Import transitions before they are
    // overwritten, each once. Which elements take this way, and where to, is kept before they
    // move: an element of an import cut short moves on unless it holds the kept target, so a
    // chain of Import transitions does not take it further.
    // 0, else the import's failure: a move refused fails the import before the copy, and the
    // finishing line makes it again.
    int MoveExisting(const exchange::KeySet& copied) {
        for (const CComPtr<IRecordBuffer>& record : SelectInDatabase(copied)) {
            VTL_DB_WD context = InElements(record);
            const std::string key = exchange::CanonicalKey(RowValue(record, "#QELKEY"));
            const bool kept = (m_done[key] & exchange::kStepMoved) != 0;
            if (kept && Arrived(key, context))
                continue;
            const std::string target = ImportTarget(context);
            if (target.empty())
                continue;
            if (!kept && !Done(key, exchange::kStepMoved, target))
                return Failed();
            if (ChangeStatus(context, target) != 0)
                return Failed(exchange::RefusalReason(m_function, m_wd, "#TxIMP1135", key));
        }
        return 0;
    }

    // A context on the element's staged row, as the loops over a staging folder give it.
    VTL_DB_WD OnStagedRow(IRecordBuffer* record) const {
        VTL_DB_WD row(*m_wd);
        row.setIRecordBuffer(record);
        row.SetActElement(nullptr);
        return row;
    }

    // The steps an element has done once its log row is written: an element moved before its
    // copy takes no status after it, so it is done.
    int Logged(const std::string& key) {
        return exchange::kStepLogged |
               ((m_done[key] & exchange::kStepMoved) != 0 ? exchange::kStepDone : 0);
    }

    // ImportElement for each element of the import not yet handed to it, in key order, until
    // one asks for a break: the last call's result, or kNotCalled; kFailed when a step cannot be
    // kept. With the import's log event off, the element has then done its log step too.
    int CallImportElement() {
        int result = kNotCalled;
        const std::string argument = m_args.silent ? "-silent" : "";
        const bool unlogged = !m_session.IsLogEventEnabled(LogEvent::kImport);
        m_session.SetBreakEnum(0);
        for (const auto& [key, element] : m_staged) {
            if (m_session.GetBreakEnum() != 0)
                break;
            if (m_done[key] & exchange::kStepCalled)
                continue;
            VTL_DB_WD row = OnStagedRow(element.record);
            result = m_session.DispatchFunction(&row, "ImportElement", argument.c_str(), m_text);
            if (!Done(key, exchange::kStepCalled | (unlogged ? Logged(key) : 0))) {
                m_session.SetBreakEnum(0);
                return Failed();
            }
        }
        m_session.SetBreakEnum(0);
        return result;
    }

    // One import log row for each element of the import handed to ImportElement and not yet
    // logged, when the event is on, each in one transaction with the step that keeps it as
    // written: 0, else the failure of the first row or step the database refused, which leaves
    // neither (that element's log step stays undone, and the finishing line writes its row once).
    int WriteLogRows() {
        const bool enabled = m_session.IsLogEventEnabled(LogEvent::kImport);
        for (const auto& [key, element] : m_staged) {
            if ((m_done[key] & exchange::kStepLogged) != 0 ||
                (m_done[key] & exchange::kStepCalled) == 0)
                continue;
            COperationUnit unit(&m_session, 0, kLogCode);
            if (!unit.IsOpen())
                return WriteFailed("#TxIMP1134", key);
            if (enabled) {
                VTL_DB_WD row = OnStagedRow(element.record);
                if (m_session.DispatchFunction(&row, "___LogWrite", "VTL_IMPORT ", m_text) <
                    kLogNotWritten)
                    return WriteFailed("#TxIMP1134", key);
            }
            if (!Done(key, Logged(key)))
                return Failed();
            if (!unit.Commit())
                return WriteFailed("#TxIMP1134", key);
        }
        return 0;
    }

    // The elements not moved before their copy: their staged status written, its entry
    // commands run for an import, then its Import transition; each step once. The transition's
    // target is kept with the entry step, so an element of an import cut short that holds it has
    // made its move.
    int NewElements() {
        int result = kNoStatusChange;
        exchange::KeySet keys;
        for (const auto& [key, element] : m_staged)
            if ((m_done[key] & (exchange::kStepMoved | exchange::kStepDone)) == 0 &&
                (m_done[key] & exchange::kStepLogged) != 0)
                keys.insert(key);
        for (const CComPtr<IRecordBuffer>& record : SelectInDatabase(keys)) {
            const KernelRights kernel(m_session.GetKernelRightsCounter());
            const std::string key = exchange::CanonicalKey(RowValue(record, "#QELKEY"));
            const auto staged = m_staged.find(key);
            if (staged == m_staged.end())
                continue;
            // The row as the copy left it, then the session's default ownership and site fields
            // (Load's argument -1): a default is written even where the record read before the
            // copy held the same value.
            if (FAILED(record->Load(nullptr)))
                return WriteFailed("#TxIMP1133", key);
            VTL_DB_WD context = InElements(record);
            if (!(m_done[key] & exchange::kStepStatusSet)) {
                if (FAILED(record->Load(
                        reinterpret_cast<IRecordBuffer*>(~static_cast<std::uintptr_t>(0)))))
                    return WriteFailed("#TxIMP1133", key);
                record->SetValue(CComVariant(std::string_view("STATUSKEY")),
                                 CComVariant(std::string_view(staged->second.status)));
                if (record->Update() != S_OK)
                    return WriteFailed("#TxIMP1133", key);
                if (!Done(key, exchange::kStepStatusSet))
                    return Failed();
            }
            std::string target;
            if (!(m_done[key] & exchange::kStepEntered)) {
                // A status entered without its rights is no step done: the finishing line
                // enters it again.
                if (!RunOnEnter(context))
                    return m_readFailed ? kFailed : WriteFailed("#TxIMP1133", key);
                target = ImportTarget(context);
                if (!Done(key, exchange::kStepEntered, target))
                    return Failed();
            } else if (!Arrived(key, context)) {
                target = ImportTarget(context);
            }
            if (!target.empty() && (result = ChangeStatus(context, target)) != 0)
                return Failed(exchange::RefusalReason(m_function, m_wd, "#TxIMP1135", key));
            if (!Done(key, exchange::kStepDone))
                return Failed();
        }
        return result;
    }
    // The entry commands of the record's status, as for an import, on the record in its
    // identity folder: false when the record could not be read (m_readFailed set) or the
    // status's rights not written.
    bool RunOnEnter(VTL_DB_WD& context) {
        const std::string folderName = ValueFailureAsEmpty(&context, "#(ETYPE IdentityFolder)");
        const std::string criterion = ValueFailureAsEmpty(&context, "QELKEY=#QELKEY");
        if (base::TrimmedText(folderName).empty() || base::TrimmedText(criterion).empty())
            return true;
        CComPtr<IVantrelFolder> identity;
        CComPtr<IVantrelSelection> selection;
        if (FAILED(m_session.GetFolder(Bstr(folderName), &identity)) || identity == nullptr ||
            FAILED(identity->CreateSelection(&selection)) || selection == nullptr)
            return true;
        LONG count = 0;
        CComPtr<IRecordBuffer> record;
        if (FAILED(selection->And(Bstr(criterion))) || FAILED(selection->DoUpdate()) ||
            FAILED(selection->get_Count(&count))) {
            m_readFailed = true;
            return false;
        }
        if (count != 1)
            return true;
        if (FAILED(selection->GetRecordAt(0, &record)) || record == nullptr ||
            FAILED(record->Load(nullptr))) {
            m_readFailed = true;
            return false;
        }
        VTL_DB_WD entered(*m_wd);
        entered.setIRecordBuffer(record);
        entered.setISelection(nullptr);
        if (auto* status = dynamic_cast<STATUS*>(m_session.GetStatus()))
            return status->RunOnEnter(&entered, "__IMPORT__") == 0;
        return true;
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
    std::optional<exchange::ImportProgress> m_progress;
    exchange::StagedElements m_staged;
    exchange::StepsByKey m_done;
    std::string m_leftOut; // why staged elements of the import were left out; empty: none
    CComPtr<IVantrelFolder> m_elementFolder;
    CComPtr<IVantrelSelection> m_existing;
    // A read of the database failed: the import answers a failure.
    bool m_readFailed = false;
    std::unique_ptr<platform::os::NamedMutex> m_lock;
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
    ImportElement run(*this, *session, wd, text, args);
    return run.Run();
}
