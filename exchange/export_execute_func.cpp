// "___ExportExecute": the export package of a collected export data object.
#include "exchange/export_execute_func.h"

#include "base/date_text.h"
#include "base/heap_text.h"
#include "base/ini_file.h"
#include "base/new_folder.h"
#include "base/text_scan.h"
#include "dataobjects/export_file_rows.h"
#include "exchange/export_args.h"
#include "exchange/export_log_entry.h"
#include "exchange/export_step.h"
#include "functions/framework/builtin_log.h"
#include "interfaces/named_maps.h"
#include "interfaces/script_literal.h"
#include "interfaces/session.h"
#include "platform/com/current_error.h"
#include "platform/crypto/random_hex.h"
#include "platform/os/disk_files.h"
#include "script/locale_dates.h"
#include "script/vtl_db_wd.h"

#include <tuple>

namespace {

constexpr int kMissing = 3;
constexpr int kEmpty = 2;
constexpr int kNoFunction = 99;
constexpr int kRowsRefused = -2;
constexpr const char* kSection = "VANTREL_Export";

// A value of the data object; empty when it has none.
std::string ValueOf(const INamedMaps& maps, const std::string& object, const char* key) {
    const char* value = maps.GetValue(object, key);
    return value != nullptr ? value : "";
}

// One of the three data files of the package with its schema and ini section.
struct DataFile {
    const char* section;  // also the files' names
    const char* function; // the record function and its further text
    const char* tablePrefix;
    std::string folders;  // the schema's folder list
    bool withPackagePath; // the record function also gets the package folder
};

class PackageWriter {
public:
    PackageWriter(CPublicFuncVTL& function, VTL_DB_WD* context, const char* text,
                  const std::string& folder, const std::string& suffix, IniFile& ini)
        : m_function(function), m_context(context), m_text(text), m_folder(folder),
          m_suffix(suffix), m_ini(ini) {}

    // Writes the data file of the record list and its schema and, when both were written, the
    // ini section: 0, or the first writer's failure.
    int Write(const DataFile& file, const std::string& list) {
        const std::string data = std::string(file.section) + ".xml";
        const std::string schema = std::string(file.section) + "_Schema.xml";
        const std::string table = file.tablePrefix + m_suffix;
        // The package folder is one the user chose: its paths go to the writers as data.
        std::string argument = list + " " + Word(m_folder + data) + " " + file.function;
        if (file.withPackagePath)
            argument += " " + Word(m_folder);
        int result = m_function.CallPublic(m_context, "___WriteQelXml", argument.c_str(), m_text);
        if (result != 0)
            return result;
        argument = Word(m_folder + schema) + " " + table + " " + file.folders;
        result = m_function.CallPublic(m_context, "___WriteXmlSchema", argument.c_str(), m_text);
        if (result != 0)
            return result;
        m_ini.Set(file.section, "Data", data.c_str());
        m_ini.Set(file.section, "Schema", schema.c_str());
        m_ini.Set(file.section, "TableName", table.c_str());
        return 0;
    }

private:
    // The path as one quoted word; the output folder holds no double quote, so there is one.
    static std::string Word(const std::string& path) {
        return subst_quoted_word(path).value_or("\"\"");
    }

    CPublicFuncVTL& m_function;
    VTL_DB_WD* m_context;
    const char* m_text;
    const std::string& m_folder;
    const std::string& m_suffix;
    IniFile& m_ini;
};

// A refusal of the package: its line in the error log and, on the client's status line, the
// same words.
void TellRefusal(ISession& session, VTL_DB_WD* context, int code, const std::string& text) {
    builtins::LogCallLine(code, &session, context, "%s", text.c_str());
    session.UISetStatusBar(text.c_str(), "", "", true);
}

bool HasEntries(const INamedMaps& maps, const std::string& name) {
    const INamedMaps::Entries* entries = name.empty() ? nullptr : maps.FindMap(name);
    return entries != nullptr && !entries->empty();
}

std::string OrDefault(const std::string& list, const char* fallback) {
    return empty(list.c_str()) ? fallback : list;
}

} // namespace

int CExportExecute_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    const std::optional<exchange::ExportCall> call = exchange::StepCall(*this, context, argument);
    if (!call)
        return exchange::kStepRefused;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession& session = *GetUser();
    INamedMaps* maps = session.GetNamedMaps();
    if (maps == nullptr || maps->FindMap(call->name) == nullptr)
        return kMissing;
    const std::string& object = call->name;
    const std::string elements = ValueOf(*maps, object, "ALLELEMENTS");
    if (elements.empty() || maps->FindMap(elements) == nullptr)
        return kMissing;
    const std::string directory = ValueOf(*maps, object, "outputDirectory");
    const std::string name = ValueOf(*maps, object, "outputFileName");
    for (const auto& [key, value, refusal] :
         {std::tuple{"outputDirectory", directory, exchange::RefusedOutputDirectory(directory)},
          std::tuple{"outputFileName", name, exchange::RefusedPackageName(name)}}) {
        if (!refusal.empty()) {
            TellRefusal(session, wd, 7202,
                        "Export data object " + object + ": " + key + " \"" + value + "\" " +
                            refusal + "!");
            return kMissing;
        }
    }
    char* key = session.ExecStoredProcedure(wd, "qel_generate_qelkey(0.0)");
    const std::string suffix = exchange::StagingTableSuffix(key != nullptr ? key : "");
    str_free(&key);
    if (suffix.empty()) {
        // The key table refused the key, or another program held the database's lock too long.
        const std::string reason = platform::com::CurrentErrorDescription();
        TellRefusal(session, wd, 7203,
                    "No package folder is made: no key for its staging tables can be drawn: " +
                        (reason.empty() ? std::string("the database gave no key") : reason));
        return kMissing;
    }

    const bool noPack = exchange::IsNoPackOption(call->rest);
    int result = kEmpty;

    const std::time_t now = m_clock != nullptr ? m_clock() : std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::string stem = exchange::PackageFolderPath(directory, name, utc);
    stem.pop_back();
    const base::NewFolder made = base::MakeNewFolder(stem);
    if (made.path.empty()) {
        TellRefusal(session, wd, 7203, "No package folder is made: " + made.refusal);
        return kMissing;
    }
    const std::string folder = made.path + "/";
    maps->SetValue(object, "exportOutputDirectory", folder);
    IniFile ini((folder + "VANTREL_Export.ini").c_str(), 0);
    char stamp[16];
    exchange::ExportLogValues log;
    log.headline0 = session.GetEnvString("VANTREL_Headline_0");
    log.headline2 = session.GetEnvString("VANTREL_Headline_2");
    log.date = fmt_datetime(timestamp_fmt(stamp, now));
    log.user = session.GetEnvString("USERID");
    log.userName = session.GetEnvString("FULL_USERNAME");
    log.info = ValueOf(*maps, object, "exportDesc");
    ini.Set(kSection, "Export_Version", "1.00");
    ini.Set(kSection, "VANTREL_Version", log.headline2.c_str());
    ini.Set(kSection, "VANTREL_Product", log.headline0.c_str());
    ini.Set(kSection, "Export_Date", log.date.c_str());
    ini.Set(kSection, "Export_User", log.user.c_str());
    ini.Set(kSection, "Export_Name", log.userName.c_str());
    ini.Set(kSection, "Export_Info", log.info.c_str());
    // The package's identity: the import tells packages apart by it, whatever their staging
    // tables are named.
    ini.Set(kSection, "Export_Id", platform::crypto::RandomHex(16).c_str());

    // The log rows of the document files copied into the package are written with its end.
    CExportFileRows fileRows(session);
    PackageWriter writer(*this, wd, text, folder, suffix, ini);
    if (HasEntries(*maps, elements))
        result = writer.Write({"AllElements", "ExportXMLRecord", "QEL_EXP_",
                               OrDefault(ValueOf(*maps, object, "AllElementFolders"),
                                         "ELEMENT DOCUMENT PART CONTACT"),
                               true},
                              elements);
    const std::string links = ValueOf(*maps, object, "ALLXREFS");
    if (result == 0 && HasEntries(*maps, links))
        result =
            writer.Write({"AllXrefs", "WriteXMLRecord", "QEL_XEXP_", "XREF_ELEMENT", false}, links);
    const std::string history = ValueOf(*maps, object, "ALLHISTORY");
    if (result == 0 && HasEntries(*maps, history))
        result = writer.Write({"AllHistory", "WriteXMLRecord", "QEL_HEXP_",
                               OrDefault(ValueOf(*maps, object, "AllHistoryFolders"),
                                         "HISTORY_DOCUMENT  HISTORY_PART"),
                               false},
                              history);
    // A package without its ini cannot be imported: an ini that cannot be written fails the
    // export.
    if (result == 0 && ini.Save() != 0) {
        TellRefusal(session, wd, 7203,
                    "The package's VANTREL_Export.ini cannot be written: " + folder +
                        "VANTREL_Export.ini");
        result = kMissing;
    }

    bool packed = false;
    if (result == 0 && !noPack) {
        const std::string pack = exchange::NextCallArgument(object, call->rest);
        result = CallPublic(wd, "___ExportPack", pack.c_str(), text);
        packed = result == 0;
        if (result == kNoFunction)
            result = 0;
    }
    if (result == 0 && !fileRows.WriteAll()) {
        TellRefusal(session, wd, 7205,
                    "The export's log rows of its document files cannot be written: " + folder);
        result = kRowsRefused;
        // The archive made of the folder goes with it.
        if (packed)
            (void)platform::os::RemoveFile((made.path + ".zip").c_str());
    }
    // Only a whole export has its entry in the export log.
    if (result == 0) {
        log.infoText = ValueOf(*maps, object, "infoText");
        log.elementCount = ValueOf(*maps, object, "exportElementCount");
        log.filesCount = ValueOf(*maps, object, "exportFilesCount");
        (void)exchange::AppendExportLog(session, log);
    }
    // A failed export leaves no package folder that an import could take: the folder it claimed
    // goes, with whatever it holds. The ini is written only once every data file is, so an
    // export cut short leaves no package ini either.
    if (result != 0) {
        ini.SetReadonly(true);
        ini.Close();
        platform::os::RemoveFolderTree(made.path.c_str());
        return result;
    }
    ini.Close();
    return result;
}
