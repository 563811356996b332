// "___ImportExecute": an unpacked package into the staging tables, its import folder record and
// its check.
#include "exchange/import_execute_func.h"

#include "base/ansi_case.h"
#include "base/ini_file.h"
#include "base/text_scan.h"
#include "base/trimmed_text.h"
#include "database/connection_factory.h"
#include "database/operation_unit.h"
#include "database/text_query.h"
#include "database/vantrel_connection.h"
#include "exchange/export_step.h"
#include "exchange/import_args.h"
#include "exchange/import_lock.h"
#include "exchange/import_log_entry.h"
#include "exchange/import_package.h"
#include "exchange/import_progress.h"
#include "exchange/import_refusal.h"
#include "exchange/load_staging_table.h"
#include "exchange/staging_table_claims.h"
#include "exchange/staging_tables.h"
#include "interfaces/application_role.h"
#include "interfaces/named_maps.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_error.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_variant.h"
#include "platform/os/disk_path.h"
#include "platform/os/native_path.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"

#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kRefused = -1;
constexpr int kNoSelection = -10;
constexpr int kNotImported = 2;
// The package was staged and checked, but a part of it could not be loaded (told).
constexpr int kIncomplete = 3;
// The database failed while the package was staged or its record was written: nothing of it
// counts as imported (told).
constexpr int kStopped = -2;
// The status line's answer in the web-server role, which has no status line.
constexpr int kStatusBarNotForWebServer = -100;
constexpr LONG kInformationIcon = 0x40;
// The error log's code of a transaction of the import that cannot begin or commit.
constexpr int kTransactionLogCode = 2071;

CComBSTR Bstr(const std::string& text) {
    return CComBSTR(std::string_view(text));
}

bool IsZipPath(const std::string& path) {
    return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".zip") == 0;
}

// The name with each "_" escaped by "|", as the LIKE pattern's ESCAPE '|' reads it: a staging
// table's name holds letters, digits and "_" only.
std::string LikeEscaped(const std::string& name) {
    std::string escaped;
    for (const char c : name) {
        if (c == '_' || c == '%' || c == '|')
            escaped += '|';
        escaped += c;
    }
    return escaped;
}

class ImportExecute {
public:
    ImportExecute(CPublicFuncVTL& function, ISession& session, VTL_DB_WD* wd, const char* text,
                  const exchange::ImportExecuteArgs& args)
        : m_function(function), m_session(session), m_wd(wd), m_text(text), m_args(args) {}

    int Run() {
        std::string path = PackagePath();
        if (path.empty())
            return Refuse(kRefused, "#TxIMP1111", m_args.map);
        if (IsZipPath(path)) {
            m_session.DispatchFunction(m_wd, "UnZipImportFile", m_args.map.c_str(), m_text);
            path = PackagePath();
        }
        std::error_code error;
        if (!std::filesystem::is_regular_file(platform::os::DiskPath(path.c_str()), error))
            return Refuse(kNotImported, "#TxIMP1105", path);
        IniFile ini(path.c_str(), 1);
        CopyExportEntries(ini);
        const std::string directory = exchange::PackageDirectory(path);
        m_elements = exchange::ReadImportSection(ini, "AllElements").table;
        m_package = exchange::PackageIdentity(ini, path);
        if (m_package.empty())
            return Refuse(kNotImported, "#TxIMP1105", path);

        if (const int refused = ImportFolderFits(ini, directory); refused != 0)
            return refused;

        // Two sessions importing one package would both pass the test for an earlier import.
        std::unique_ptr<platform::os::NamedMutex> lock;
        if (!m_elements.empty()) {
            lock = LockPackageImport(m_session, m_elements);
            if (lock == nullptr)
                return BeingImported(path);
        }
        if (const int before = ImportedBefore(); before != 0)
            return before;
        if (const int claimed = ClaimStagingTables(ini, path); claimed != 0)
            return claimed;
        if (const int status = StatusBar("#TxIMP1202"); status != 0)
            return status;
        std::string problem;
        const int elementsLoaded =
            LoadStagingTable(m_wd, ini, m_args.map, kAllElements, path, problem);
        if (!StagingLoadAnswered(elementsLoaded))
            return Stopped(problem);
        if (elementsLoaded == 2 || elementsLoaded == -2)
            return problem.empty() ? Refuse(elementsLoaded, "#TxIMP1106", path)
                                   : Refuse(elementsLoaded, "#TxIMP1110", problem);
        NotLoaded(problem);
        if (std::string failure; !AddImportingSite(failure))
            return Stopped(failure);

        StatusBar("#TxIMP1203");
        if (!StagingLoadAnswered(LoadStagingTable(m_wd, ini, m_args.map, kAllXrefs, path, problem)))
            return Stopped(problem);
        NotLoaded(problem);
        StatusBar("#TxIMP1204");
        int result = LoadStagingTable(m_wd, ini, m_args.map, kAllHistory, path, problem);
        if (!StagingLoadAnswered(result))
            return Stopped(problem);
        NotLoaded(problem);

        // The package counts as imported (its import folder record) only once all of it that
        // could be loaded is staged and checked: an import the database stopped before then is
        // finished by its import line again, which loads what is missing and checks the staged
        // rows again (a package counted as imported is not staged or checked again).
        StatusBar("#TxIMP1205");
        const std::uint64_t failures = m_session.GetDatabaseFailureCount();
        const std::string check = m_args.map + (m_args.silent ? " -silent" : "");
        result = m_function.CallPublic(m_wd, "___ImportCheck", check.c_str(), m_text);
        if (m_session.GetDatabaseFailureCount() != failures)
            return Stopped(m_elements + ": the staged rows cannot be checked: " +
                           exchange::CurrentErrorReason());
        if (std::string failure; !MakeImportFolderRecord(ini, directory, failure))
            return Stopped(failure);
        lock.reset();
        WriteImportLogEntry(m_session, m_args.map.c_str(), ini);
        ini.Close();
        // What was loaded goes on to be imported, but a package of which a part could not be
        // loaded is no success.
        if (result == 0 && !m_notLoaded.empty())
            result = kIncomplete;
        for (const std::string& notLoaded : m_notLoaded)
            exchange::TellImportProblem(
                m_function, m_wd, "#TxIMP1120",
                exchange::RefusalReason(m_function, m_wd, "#TxIMP1121", notLoaded), m_args.silent);
        ShowCounts();
        OpenImportFolder();
        return result;
    }

private:
    // The package the map names: read from the map itself, as the map's name is the caller's
    // data and no text of the script language.
    std::string PackagePath() const {
        const INamedMaps* maps = m_session.GetNamedMaps();
        std::string name = m_args.map;
        base::ansi_upper(name);
        const char* path = maps != nullptr ? maps->GetValue(name, "ImportPackageFile") : nullptr;
        return path != nullptr ? path : "";
    }
    // A text told to the user: a value that cannot be read shows as empty.
    std::string Message(VTL_DB_WD* context, const std::string& text) const {
        return exchange::MessageText(m_function, context, text);
    }
    // A value the import goes on with: one that cannot be read (logged) is taken as empty, which
    // the caller refuses or writes as it is.
    std::string ValueFailureAsEmpty(VTL_DB_WD* context, const std::string& text) const {
        return exchange::SubstitutedText(m_function, context, text).textOr("").value_or("");
    }

    // The statement run: 0, else non-zero with the server's reason in CMD_ERROR_DESCRIPTION.
    [[nodiscard]] int Statement(const std::string& statement) {
        return m_function.CallPublic(m_wd, "___YRQCmd", statement.c_str(), m_text);
    }

    // The result, once the user was told why the package is refused.
    int Refuse(int result, const char* textId, const std::string& detail) {
        exchange::TellImportRefusal(m_function, m_wd,
                                    exchange::RefusalReason(m_function, m_wd, textId, detail),
                                    m_args.silent);
        return result;
    }

    int StatusBar(const char* textId) {
        const int answer = m_session.DispatchFunction(m_wd, "___StatusBar", textId, m_text);
        return answer == kStatusBarNotForWebServer ? 0 : answer;
    }

    void CopyExportEntries(IniFile& ini) {
        INamedMaps* maps = m_session.GetNamedMaps();
        if (maps == nullptr)
            return;
        const std::string name = MapName();
        for (const auto& [key, value] : exchange::ReadExportEntries(ini))
            maps->SetValue(name, key, value);
    }

    // The import map's name as the named maps keep it: upper-cased.
    std::string MapName() const {
        std::string name = m_args.map;
        base::ansi_upper(name);
        return name;
    }

    // Keeps the problem of a section that was not loaded, to be told once the rest is done.
    void NotLoaded(const std::string& problem) {
        if (!problem.empty())
            m_notLoaded.push_back(problem);
    }

    // 2 with the message when an import folder record of this package names the elements
    // staging table; -10 without a selection of ELEMENT; else 0.
    int ImportedBefore() {
        CComPtr<IVantrelFolder> folder;
        CComPtr<IVantrelSelection> selection;
        if (FAILED(m_session.GetFolder(Bstr("ELEMENT"), &folder)) || folder == nullptr ||
            FAILED(folder->CreateSelection(&selection)) || selection == nullptr)
            return kNoSelection;
        selection->And(Bstr("ENTITY_TYPE='QEL.FOLDER.IMPORT' AND LONG_DESC like '" +
                            LikeEscaped(m_elements) + " %' ESCAPE '|' AND DESCRIPTION = '" +
                            database::QuoteLiteral(m_package) + "'"));
        // A read that fails cannot tell that the package is new.
        VARIANT_BOOL hidden = VARIANT_FALSE;
        LONG count = 0;
        if (FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&count)))
            return kNoSelection;
        selection->HasHiddenElements(&hidden);
        if (count <= 0 && hidden == VARIANT_FALSE)
            return 0;
        VTL_DB_WD earlier(*m_wd);
        CComPtr<IRecordBuffer> record;
        if (count > 0 && SUCCEEDED(selection->GetRecordAt(0, &record)) && record != nullptr) {
            earlier.setIRecordBuffer(record);
            earlier.setISelection(nullptr);
        }
        // A package staged whole whose elements are not all imported yet (an element import that
        // failed) is no package imported before: the element import of its line brings the rest.
        if (const long unfinished = UnfinishedElements(); unfinished > 0) {
            exchange::TellImportRefusal(m_function, &earlier,
                                        Message(&earlier, "#TxIMP1138 #OWNER") + ": " +
                                            std::to_string(unfinished) + " " +
                                            Message(&earlier, "#TxIMP1139"),
                                        m_args.silent);
            return kNotImported;
        }
        exchange::TellImportRefusal(
            m_function, &earlier, Message(&earlier, "#TxIMP1103 #OWNER #TxIMP1104"), m_args.silent);
        return kNotImported;
    }

    // The staged elements of the package that have not done every step of their import and are
    // no conflict; 0 when there are none or they cannot be counted (a staging table gone, or
    // staged before the steps were kept), which leaves the package imported before.
    long UnfinishedElements() {
        if (m_elements.empty())
            return 0;
        try {
            CVantrelConnection connection(&m_session, database::kDefaultConnectionName);
            if (!connection.IsConnected() && !connection.Reconnect())
                return 0;
            const std::string done = connection.GetBitAndExpression(
                "QEL_IMP_DONE", std::to_string(exchange::kStepDone), " > 0");
            const std::string conflict =
                connection.GetBitAndExpression("QEL_IMP_STATUS", "1", "= 1 AND QEL_IMP_STATUS > 0");
            const auto rows = database::RowTexts(
                connection.GetADOConnection(),
                "SELECT COUNT(*) FROM " + m_elements + " WHERE (QEL_IMP_DONE IS NULL OR NOT (" +
                    done + ")) AND (QEL_IMP_STATUS IS NULL OR NOT (" + conflict + "))");
            return rows.empty() || rows[0].empty() ? 0 : std::atol(rows[0][0].c_str());
        } catch (...) {
            return 0;
        }
    }

    // 2 with the reason when a staging table the package names holds another package's import,
    // or the tables cannot be claimed; else 0, each of them the package's.
    int ClaimStagingTables(IniFile& ini, const std::string& path) {
        std::vector<std::string> tables;
        for (const char* section : {"AllElements", "AllXrefs", "AllHistory"})
            if (std::string table = exchange::ReadImportSection(ini, section).table; !table.empty())
                tables.push_back(std::move(table));
        CVantrelConnection connection(&m_session, database::kDefaultConnectionName);
        try {
            if (const auto taken = exchange::FirstTakenStagingTable(connection, tables, m_package))
                return TakenRefusal(connection, *taken);
            exchange::ClaimStagingTables(connection, tables, m_package, path);
            return 0;
        } catch (const _com_error& error) {
            const std::string reason = platform::com::BstrToAnsi(error.Description());
            return Refuse(kNotImported, "#TxIMP1116",
                          reason.empty() ? "the database's catalogue cannot be read" : reason);
        }
    }

    // The refusal of a package whose staging tables another session is importing into: the
    // package, and the package that session's import claimed them for once it has.
    int BeingImported(const std::string& path) {
        std::string reason = exchange::RefusalReason(m_function, m_wd, "#TxIMP1109", path);
        try {
            CVantrelConnection connection(&m_session, database::kDefaultConnectionName);
            if (const auto taken = exchange::FirstTakenStagingTable(connection, {m_elements}, "");
                taken && !taken->package.empty())
                reason += ". " + Message(m_wd, "#TxIMP1112") + " " + taken->table + " " +
                          Message(m_wd, "#TxIMP1113") + " " + taken->package + " (" + taken->file +
                          ")";
        } catch (const _com_error&) {
            // The other package stays unnamed; the refusal stands.
        }
        exchange::TellImportRefusal(m_function, m_wd, reason, m_args.silent);
        return kNotImported;
    }

    // The refusal of a package whose staging table holds another package's import: the table, that
    // package and the line that finishes its import.
    int TakenRefusal(CVantrelConnection& connection, const exchange::TakenStagingTable& taken) {
        std::string reason = Message(m_wd, "#TxIMP1112") + " " + taken.table + " ";
        reason += taken.package.empty()
                      ? Message(m_wd, "#TxIMP1114")
                      : Message(m_wd, "#TxIMP1113") + " " + taken.package + " (" + taken.file + ")";
        reason += ". " + Message(m_wd, "#TxIMP1115") + " " +
                  exchange::FinishingLine(connection, taken, m_args.map);
        exchange::TellImportRefusal(m_function, m_wd, reason, m_args.silent);
        return kNotImported;
    }

    // The importing site on every staged element, before the other tables are loaded, and the
    // steps of each element's import done so far (QEL_IMP_DONE, none yet) with the target of the
    // Import transition kept before an element moves (QEL_IMP_TARGET), which the element import
    // reads and sets. A table staged by an earlier run has the columns already. False, with the
    // server's reason in failure, when a column cannot be added or the rows cannot be written.
    bool AddImportingSite(std::string& failure) {
        if (!exchange::AddMissingColumn(m_session, m_elements, "FILE_ORIG_AT", "varchar(30)",
                                        failure) ||
            !exchange::AddMissingColumn(m_session, m_elements, "QEL_IMP_DONE", "int", failure) ||
            !exchange::AddMissingColumn(m_session, m_elements, "QEL_IMP_TARGET", "varchar(20)",
                                        failure))
            return false;
        if (Statement("UPDATE " + m_elements + " SET FILE_ORIG_AT = " +
                      subst_sql_literal(m_session.GetEnvString("LOCATION")) +
                      ", QEL_IMP_DONE = 0") == 0)
            return true;
        failure = m_elements + ": " + base::TrimmedText(Message(m_wd, "$CMD_ERROR_DESCRIPTION"));
        return false;
    }

    // The import stopped by a failure of the database before the package
    // counts as imported: the user is told why, and the map names no elements staging table, so
    // that the element import of the import line imports nothing of a package staged in part and
    // answers that. The staging tables loaded so far stay, claimed for the package: its import
    // line run again goes on with them.
    int Stopped(const std::string& reason) {
        if (INamedMaps* maps = m_session.GetNamedMaps())
            maps->SetValue(MapName(), std::string(kAllElements) + "_Table", "");
        exchange::TellImportRefusal(m_function, m_wd,
                                    exchange::RefusalReason(m_function, m_wd, "#TxIMP1118", reason),
                                    m_args.silent);
        return kStopped;
    }

    // What the import folder record's LONG_DESC holds: the staging tables and the package's
    // folder.
    std::string ImportFolderText(IniFile& ini, const std::string& directory) const {
        const std::string links = exchange::ReadImportSection(ini, "AllXrefs").table;
        const std::string history = exchange::ReadImportSection(ini, "AllHistory").table;
        return m_elements + " " + (links.empty() ? "_IMPORT_NO_XREF_" : links) + " " +
               (history.empty() ? "_IMPORT_NO_HISTORY_" : history) + " '" + directory + "'";
    }

    // 2 with the reason when the import folder record cannot hold the package's folder whole (a
    // folder cut short would name another one); else 0.
    int ImportFolderFits(IniFile& ini, const std::string& directory) {
        CComPtr<IVantrelFolder> folder;
        LONG field = -1;
        LONG length = 0;
        if (FAILED(m_session.GetFolder(Bstr("ELEMENT"), &folder)) || folder == nullptr ||
            FAILED(folder->GetFieldNo(Bstr("LONG_DESC"), &field)) || field < 0 ||
            FAILED(folder->GetFieldLen(field, &length)) || length <= 0)
            return 0;
        const std::string text = ImportFolderText(ini, directory);
        if (text.size() <= static_cast<std::size_t>(length))
            return 0;
        return Refuse(kNotImported, "#TxIMP1117",
                      directory + " (" + std::to_string(directory.size()) +
                          " characters; the record holds " + std::to_string(length) +
                          " characters with the staging tables' names)");
    }

    // The record that stands for the package in the folder structure, linked under the element
    // of key 2, in one transaction: true when both were written; else false with the reason in
    // failure, and neither of them.
    bool MakeImportFolderRecord(IniFile& ini, const std::string& directory, std::string& failure) {
        CComPtr<IVantrelFolder> folder;
        if (FAILED(m_session.GetFolder(Bstr("ELEMENT"), &folder)) || folder == nullptr ||
            FAILED(folder->CreateBuffer(&m_record)) || m_record == nullptr) {
            failure = "ELEMENT: no record can be made";
            return false;
        }
        const std::string user = ValueFailureAsEmpty(m_wd, "$USERID");
        const std::string shortDesc = Message(m_wd, Message(m_wd, "#TxEXP1100"));
        const std::pair<const char*, std::string> fields[] = {
            {"SHORT_DESC", shortDesc},
            {"DESCRIPTION", m_package},
            {"LONG_DESC", ImportFolderText(ini, directory)},
            {"ENTITY_TYPE", "QEL.FOLDER.IMPORT"},
            {"S_NOTE", Message(m_wd, Message(m_wd, "#TxEXP1101"))},
            {"CREATE_DATE", ValueFailureAsEmpty(m_wd, "#(SYSDATE:D10)")},
            {"CREATE_USER", user},
            {"OWNER", user},
        };
        for (const auto& [field, value] : fields)
            m_record->SetValue(CComVariant(std::string_view(field)),
                               CComVariant(std::string_view(value)));
        const std::string link = "\"QELKEY=2\" \"OWNER=$USERID\" \"OWNER_GROUP=$ACTIVE_GROUP\" "
                                 "\"SHORT_DESC=" +
                                 shortDesc + "\"";
        // A record without its link would count the package as imported while no folder shows
        // it: the two commit together or not at all.
        COperationUnit unit(&m_session, 0, kTransactionLogCode);
        if (!unit.IsOpen() || FAILED(m_record->Insert())) {
            failure = "ELEMENT: " + exchange::CurrentErrorReason();
        } else {
            LONG answer = 0;
            const HRESULT linked =
                m_record->CallFunction(Bstr("___LinkElement"), Bstr(link), Bstr(""), &answer);
            if (SUCCEEDED(linked) && answer == 0) {
                if (unit.Commit())
                    return true;
                failure = "ELEMENT: " + exchange::CurrentErrorReason();
            } else {
                failure = "ELEMENT: the link under the folder of key 2 answered " +
                          std::to_string(FAILED(linked) ? linked : answer);
            }
        }
        m_record = nullptr;
        return false;
    }

    // The staged rows by their status: conflicts, changed, unchanged and the rest (new).
    void ShowCounts() {
        CComPtr<IVantrelFolder> folder;
        CComPtr<IVantrelSelection> selection;
        if (FAILED(m_session.GetFolder(Bstr(m_elements), &folder)) || folder == nullptr ||
            FAILED(folder->CreateSelection(&selection)) || selection == nullptr)
            return;
        CVantrelConnection connection(&m_session, database::kDefaultConnectionName);
        const auto count = [&selection](const std::string& criterion) {
            if (!criterion.empty()) {
                selection->ClearCriteria();
                selection->And(Bstr(criterion));
            }
            // A count whose read failed is none (-1); its reason is in the error log.
            LONG rows = 0;
            if (FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&rows)))
                return -1L;
            return static_cast<long>(rows);
        };
        const long all = count("");
        const long conflicts = count(
            connection.GetBitAndExpression("QEL_IMP_STATUS", "1", "= 1 AND QEL_IMP_STATUS > 0"));
        const long changed = count(
            connection.GetBitAndExpression("QEL_IMP_STATUS", "6", "= 2 AND QEL_IMP_STATUS > 0"));
        const long unchanged = count(
            connection.GetBitAndExpression("QEL_IMP_STATUS", "6", "= 6 AND QEL_IMP_STATUS > 0"));
        if (m_args.silent || all < 0 || conflicts < 0 || changed < 0 || unchanged < 0)
            return;
        const std::string summary =
            "#TxIMP1211 \n\n" + std::to_string(conflicts) + "\t #TxIMP1212\n" +
            std::to_string(changed) + "\t #TxIMP1213\n" + std::to_string(unchanged) +
            "\t #TxIMP1215\n" + std::to_string(all - conflicts - changed - unchanged) +
            "\t #TxIMP1214";
        m_session.UIMessageBox(Message(m_wd, summary).c_str(), Message(m_wd, "#TxIMP1210").c_str(),
                               kInformationIcon);
    }

    void OpenImportFolder() {
        if (m_args.silent || m_args.noshow || m_record == nullptr)
            return;
        CComBSTR key;
        m_record->Substitute(Bstr("#QELKEY"), &key);
        const IApplicationRole* role = m_session.GetApplicationRole();
        const bool web = role != nullptr && role->IsWebServer();
        const std::string open = "'db=Folder_FolderStructure' \"QELKEY=" + key.ToAnsi() +
                                 "\" ___OpenArchiv " +
                                 (web ? "$(RootView_Web:-RootView)" : "$(RootView_Win:-RootView)");
        m_function.CallPublic(m_wd, "___ForRela", ValueFailureAsEmpty(m_wd, open).c_str(), m_text);
    }

    CPublicFuncVTL& m_function;
    ISession& m_session;
    VTL_DB_WD* m_wd;
    const char* m_text;
    const exchange::ImportExecuteArgs& m_args;
    std::string m_elements;
    std::string m_package;                // the package's identity
    std::vector<std::string> m_notLoaded; // why each part of the package was not loaded
    CComPtr<IRecordBuffer> m_record;
};

} // namespace

int CImportExecute_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    const std::optional<std::string> line =
        exchange::SubstitutedStepArgument(*this, context, argument);
    if (!line)
        return kRefused;
    const exchange::ImportExecuteArgs args = exchange::ReadImportExecuteArgs(*line);
    if (args.map.empty())
        return kRefused;
    ImportExecute run(*this, *GetUser(), as_vtl_db_wd(context), text, args);
    return run.Run();
}
