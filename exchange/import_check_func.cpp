// "___ImportCheck": the staged rows prepared, vetoed, compared by the database and handed to the
// configured ImportCheckGlobal.
#include "exchange/import_check_func.h"

#include "base/ansi_case.h"
#include "base/heap_text.h"
#include "base/kernel_rights.h"
#include "base/text_scan.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "exchange/export_step.h"
#include "exchange/import_args.h"
#include "exchange/staging_tables.h"
#include "interfaces/named_maps.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "script/vtl_db_wd.h"

#include <cctype>
#include <optional>
#include <string>

namespace {

constexpr int kNoContext = -1;
constexpr int kNotChecked = 2;
// A PreDbImportCheck answer below this takes the row out of the check.
constexpr int kVetoBound = -10;
// A read of the staged rows failed.
constexpr int kFailed = -1;

CComBSTR Bstr(const std::string& text) {
    return CComBSTR(std::string_view(text));
}

// The value of a key of the import map (named maps keep their names upper-cased); empty when
// map or key is missing.
std::string MapValue(ISession& session, const std::string& map, const char* key) {
    INamedMaps* maps = session.GetNamedMaps();
    std::string name = map;
    base::ansi_upper(name);
    const char* value = maps != nullptr ? maps->GetValue(name, key) : nullptr;
    return value != nullptr ? value : "";
}

class ImportCheck {
public:
    ImportCheck(CPublicFuncVTL& function, ISession& session, VTL_DB_WD* wd, const char* text,
                bool silent)
        : m_function(function), m_session(session), m_wd(wd), m_text(text), m_silent(silent) {}

    // Package mode: the map's staging tables, cleared and all taking part.
    int PreparePackage(const std::string& map) {
        m_elements =
            exchange::StagingTableNameOrEmpty(MapValue(m_session, map, "ALLELEMENTS_Table"));
        m_links = exchange::StagingTableNameOrEmpty(MapValue(m_session, map, "ALLXREFS_Table"));
        m_mode = 0;
        if (m_elements.empty())
            return kNotChecked;
        // Every row takes part, or the check fails: a row left out would stay unchecked.
        if (Statement("UPDATE  " + m_elements + " SET QEL_MARK_FLAG = 0") != 0 ||
            Statement("UPDATE  " + m_elements + " SET QEL_IMP_CHANGED = 1") != 0)
            return kFailed;
        return 0;
    }

    // Record mode: the context's staging record alone taking part. The package check left every
    // row taking part, and an earlier record check its own row: they are taken out first, so that
    // the veto pass and the database's comparison see this row only. Each statement touches only
    // the rows whose flag is set (the staging tables are indexed on both flags).
    int PrepareRecord() {
        IRecordBuffer* record = m_wd->getIRecordBuffer();
        if (record == nullptr)
            return kNotChecked;
        m_elements = exchange::StagingTableNameOrEmpty(ValueFailureAsEmpty("#DBNAME"));
        m_links = exchange::StagingTableNameOrEmpty(ValueFailureAsEmpty("QEL_X#(DBNAME:s4)"));
        m_mode = 1;
        // Another folder's record is no staged row: nothing is sent to its table.
        if (m_elements.empty())
            return kNotChecked;
        if (Statement("UPDATE " + m_elements +
                      " SET QEL_IMP_CHANGED = 0 WHERE QEL_IMP_CHANGED <> 0") != 0 ||
            Statement("UPDATE " + m_elements + " SET QEL_MARK_FLAG = 0 WHERE QEL_MARK_FLAG <> 0") !=
                0)
            return kFailed;
        if (FAILED(record->Load(nullptr)))
            return kFailed; // the failed read is in the error log
        return m_function.CallPublic(m_wd, "___ChangeField", "QEL_IMP_CHANGED=1", m_text);
    }

    // The veto pass, the database's comparison and the configured function for flagged rows.
    int Run() {
        int result = Veto();
        const std::string check = "qel_check_import('" + m_elements + "',1)";
        result |= m_session.ExecuteSQLCommand(m_wd, check.c_str());
        // Links whose table cannot be looked for are not left unchecked: the check fails.
        const std::optional<bool> links =
            m_links.empty() ? false : exchange::StagingTableOpens(m_wd, m_links);
        if (!links)
            return kFailed;
        if (*links) {
            const std::string xref =
                "qel_check_import_xref('" + m_links + "'," + std::to_string(m_mode) + ")";
            result |= m_session.ExecuteSQLCommand(m_wd, xref.c_str());
        }
        if (result != 0)
            return result;
        return m_mode == 0 ? GlobalForPackage() : GlobalForRecord();
    }

private:
    // A value the check goes on with: one that cannot be read (logged) is taken as empty, which
    // names no staging table and no status.
    std::string ValueFailureAsEmpty(const char* text) {
        return exchange::SubstitutedText(m_function, m_wd, text).textOr("").value_or("");
    }

    // The statement run: 0, else non-zero with the server's reason logged.
    [[nodiscard]] int Statement(const std::string& statement) {
        return m_function.CallPublic(m_wd, "___YRQCmd", statement.c_str(), m_text);
    }

    // PreDbImportCheck for every row taking part; an answer below -10 takes the row out.
    int Veto() {
        CComPtr<IVantrelFolder> folder;
        CComPtr<IVantrelSelection> selection;
        if (FAILED(m_session.GetFolder(Bstr(m_elements), &folder)) || folder == nullptr ||
            FAILED(folder->CreateSelection(&selection)) || selection == nullptr)
            return 0;
        selection->And(Bstr("QEL_IMP_CHANGED=1"));
        LONG count = 0;
        // A read that fails (its reason logged by the selection) fails the check.
        if (FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&count)))
            return kFailed;
        int result = 0;
        const CComBSTR argument = Bstr(m_silent ? "-silent" : "");
        const CComBSTR text = Bstr(m_text != nullptr ? m_text : "");
        for (LONG position = 0; position < count; ++position) {
            CComPtr<IRecordBuffer> record;
            if (FAILED(selection->GetRecordAt(position, &record)) || record == nullptr)
                continue;
            VTL_DB_WD row(*m_wd);
            row.setIRecordBuffer(record);
            row.setISelection(nullptr);
            LONG answer = 0;
            record->CallFunction(Bstr("PreDbImportCheck"), argument, text, &answer);
            if (answer < kVetoBound) {
                // A staged row's rights come from whatever columns the package carries; taking
                // it out of the check is the import's own bookkeeping.
                const KernelRights kernel(m_session.GetKernelRightsCounter());
                m_function.CallPublic(&row, "___ChangeField", "QEL_IMP_CHANGED=0", m_text);
                result |= static_cast<int>(answer);
            }
        }
        return result;
    }

    int GlobalForPackage() {
        CVantrelConnection connection(&m_session, database::kDefaultConnectionName);
        const std::string flagged =
            connection.GetBitAndExpression("QEL_IMP_STATUS", "3", " > 0 AND QEL_IMP_STATUS > 0");
        std::string argument = "db=" + m_elements + " \"" + flagged + "\" ImportCheckGlobal ";
        if (m_silent)
            argument += " -silent";
        return m_function.CallPublic(m_wd, "___ForAllRela", argument.c_str(), m_text);
    }

    int GlobalForRecord() {
        if (IRecordBuffer* record = m_wd->getIRecordBuffer();
            record && FAILED(record->Load(nullptr)))
            return kFailed; // the failed read is in the error log
        const std::string status = ValueFailureAsEmpty("#(QEL_IMP_STATUS)");
        const char* first = skipspace(status.c_str());
        if (first == nullptr || (*first != '1' && *first != '2'))
            return 0;
        return m_session.DispatchFunction(m_wd, "ImportCheckGlobal", m_silent ? "-silent" : "",
                                          m_text);
    }

    CPublicFuncVTL& m_function;
    ISession& m_session;
    VTL_DB_WD* m_wd;
    const char* m_text;
    bool m_silent;
    int m_mode = 0;
    std::string m_elements;
    std::string m_links;
};

} // namespace

int CImportCheck_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = GetUser();
    if (wd == nullptr || session == nullptr)
        return kNoContext;
    // An empty argument, or one that substitutes to nothing, reads as an empty line.
    const std::string line =
        exchange::SubstitutedStepArgument(*this, context, argument).value_or("");
    const exchange::ImportCheckArgs args = exchange::ReadImportCheckArgs(line);
    ImportCheck check(*this, *session, wd, text, args.silent);
    const int prepared = args.map.empty() ? check.PrepareRecord() : check.PreparePackage(args.map);
    if (prepared != 0)
        return kNotChecked;
    return check.Run();
}
