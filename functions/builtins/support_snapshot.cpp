/*
 * Builds a support snapshot: a new staging folder is filled with state dumps, capped file copies
 * and folder definitions, then packed into a zip beside it. One object carries the session,
 * context and staging path through the steps, which Run calls in order. The folder must exist
 * before the writers start, and the files to zip are listed only after the last writer is done.
 * Success publishes the zip's path in an environment variable and has the staging folder removed;
 * a failure after the folder was made leaves it in place.
 */
#include "functions/builtins/support_snapshot.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/new_folder.h"
#include "database/db_obj_def_view.h"
#include "functions/builtins/snapshot_copy.h"
#include "functions/builtins/vtl_utility_dumps.h"
#include "interfaces/configuration_interfaces.h"
#include "interfaces/db_folder.h"
#include "interfaces/named_maps.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/os/disk_path.h"
#include "platform/os/native_path.h"
#include "script/qelenv.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace builtins {

namespace {

namespace fs = std::filesystem;

// What a shell line cannot carry inside its double quotes.
constexpr const char* kLineBreakers = "\"();\r\n";

// Takes over the heap text and frees it; null becomes an empty string.
std::string Substituted(char* heap) {
    std::string text = heap != nullptr ? heap : "";
    str_free(&heap);
    return text;
}

// Uses local time from year down to second, so names sort by time. The prefix ends and the stamp
// begins with an underscore, which puts two in a row in the name.
std::string SnapshotName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64] = {};
    std::strftime(stamp, sizeof stamp, "_%Y-%m-%d_%H-%M-%S", &local);
    return std::string("QXV5SS_") + stamp;
}

// One search: the files matching mask in the variable's directory, with its subdirectories when
// recursive is set, each cut to its last cap bytes.
struct CopyPattern {
    const char* variable; // the directory's variable
    const char* mask;
    bool recursive;
    std::uintmax_t cap;
};

// Dumps may keep 67108864 bytes (64 MiB), the other files 2097152 (2 MiB).
constexpr CopyPattern kCopies[] = {
    {"WSPATH", "*.err", false, kSnapshotTextCap}, {"WSPATH", "*.log", false, kSnapshotTextCap},
    {"PRGPATH", "*.rep", true, kSnapshotTextCap}, {"QYFPATH", "*.ini", true, kSnapshotTextCap},
    {"WSPATH", "*.dmp", false, kSnapshotDumpCap},
};

// Serves one run: both paths are empty until Run sets them, and the session must outlive the
// object.
class Snapshot {
public:
    Snapshot(ISession& session, VTL_DB_WD* context) : m_session(session), m_context(context) {}

    // 0 when the zip was made, -20 or -21 when a step before zipping failed, else the result of
    // the zip command.
    int Run();

private:
    // A named map of the ListFiles function for the pattern: its name, empty when there is none.
    std::string ListFiles(const std::string& pattern, bool recursive);
    void WriteDumps();
    void CopyFiles(const CopyPattern& copy);
    void WriteFolders();
    void WriteFolder(const std::string& name);
    int ForTable(const std::string& argument) {
        return m_session.CallInternalFunction(m_context, "___ForTable", argument.c_str(), nullptr);
    }
    int Shell(const std::string& line) {
        return m_session.CallInternalFunction(m_context, "___Shell", line.c_str(), nullptr);
    }
    int Zip(const INamedMaps::Entries& files);

    ISession& m_session;
    VTL_DB_WD* m_context;
    std::string m_staging; // ends with "/"
    // Lies beside the staging folder, so neither the listing of that folder nor its removal
    // reaches the zip.
    std::string m_zip;
};

std::string Snapshot::ListFiles(const std::string& pattern, bool recursive) {
    const std::string call =
        std::string("#(ListFiles ") + (recursive ? "-r " : "") + "\"" + pattern + "\")";
    return Substituted(
        heap_text_failure_as_none(m_session.SubstituteFunctions(m_context, call.c_str())));
}

// The results of the dumps are not passed on, so one that fails does not keep the later ones from
// being written.
void Snapshot::WriteDumps() {
    WriteConfigurationDump(m_session, m_staging + "CFG_RAW.TXT");
    ForTable("db=USER_GROUP  ___writerecinfo \"" + m_staging + "_USER_GROUP.TXT\" -o -all");
    WriteFunctionsDump(m_session, m_staging + "_Public.TXT");
    WriteStatusDump(m_session, m_staging + "_Status.TXT");
    WriteLinksDump(m_session, m_staging + "_Links.TXT");
    WriteEnvironmentDump(m_session, m_staging + "_Syspar.TXT");
    WriteModulesDump(m_staging + "_Modules.TXT");
    // The merged ini holds the database password of every connection it configures.
    if (WriteMergedIni(m_session, m_staging + "_vantrel.ini") == 0)
        RemovePasswordsFromFile(m_staging + "_vantrel.ini");
}

void Snapshot::CopyFiles(const CopyPattern& copy) {
    const std::optional<std::string> directory = m_session.GetEnvironment().get(copy.variable);
    // A blank directory would expand to the file system's root.
    if (directory && directory->find_first_not_of(" \t") == std::string::npos) {
        errplog(5154, "___vtlutility( __QXVSS__ ) %s is blank: %s not copied", copy.variable,
                copy.mask);
        return;
    }
    // For WSPATH and *.err the pattern is "$(WSPATH:|+)*.err".
    const std::string pattern = std::string("$(") + copy.variable + ":|+)" + copy.mask;
    const std::string map = ListFiles(pattern, copy.recursive);
    INamedMaps* maps = m_session.GetNamedMaps();
    const INamedMaps::Entries* files = maps != nullptr ? maps->FindMap(map) : nullptr;
    if (files == nullptr)
        return;
    std::error_code error;
    // m_staging ends with "/", so parent_path yields the folder itself, not the one above. Both
    // sides are made canonical so that links and ".." do not hide a match.
    const fs::path staging = fs::weakly_canonical(
        fs::path(platform::os::DiskPath(m_staging.c_str())).parent_path(), error);
    for (const auto& [path, relative] : *files) {
        // The staging directory may lie below a directory searched with its subdirectories:
        // its own files are not copied into it again.
        const fs::path source =
            fs::weakly_canonical(platform::os::DiskPath(path.c_str()), error).parent_path();
        // Reaching the end of staging means that all its components begin the source directory.
        // Comparing components rather than characters keeps /w/ab from counting as part of /w/a.
        if (std::mismatch(staging.begin(), staging.end(), source.begin(), source.end()).first ==
            staging.end())
            continue;
        // The relative name keeps files from subdirectories apart. A file that cannot be copied is
        // left out and the loop goes on.
        CopyCapped(path, m_staging + relative, copy.cap);
    }
    // files belongs to this map and must not be used afterwards.
    maps->Destroy(map);
}

void Snapshot::WriteFolders() {
    CComPtr<IConfigurationComponent> folders;
    if (FAILED(m_session.GetConfiguration(CONFIGTYPE_Folder, &folders)) || folders == nullptr)
        return;
    CComPtr<IConfigurationComponentIterator> children;
    if (FAILED(folders->GetComponentIterator(VARIANT_FALSE, &children)) || children == nullptr)
        return;
    // The names are collected first, so the iterator is finished before the commands for the
    // folders run.
    std::vector<std::string> names;
    for (;;) {
        // Declared inside the loop so that each pass releases the previous child and hands an
        // empty pointer to get_Component.
        CComPtr<IConfigurationComponent> child;
        if (FAILED(children->get_Component(&child)) || child == nullptr)
            break;
        CComBSTR name;
        if (SUCCEEDED(child->get_Name(&name)))
            names.push_back(platform::com::BstrToAnsi(name));
        if (FAILED(children->Next()))
            break;
    }
    for (const std::string& name : names)
        WriteFolder(name);
}

void Snapshot::WriteFolder(const std::string& name) {
    IDBFolder* folder = m_session.GetFolderByName(name);
    CDBObjDef* definition = folder != nullptr ? folder->GetDBObjDef() : nullptr;
    if (definition == nullptr)
        return;
    CComBSTR viewName;
    folder->GetViewNameBstr(viewName);
    // Folder ORDERS with view name V1 gives "ORDERS--V1.TXT", which the callers below prefix with
    // "table_", "view_" or "viewdef_".
    const std::string suffix = name + "--" + platform::com::BstrToAnsi(viewName) + ".TXT";
    const bool onTable = definition->IsBasetable() != 0;
    ForTable("db=" + name + " ___writestd \"" + m_staging + (onTable ? "table_" : "view_") +
             suffix + "\" -o");
    if (onTable)
        return;
    // A definition of another class gives null here, and the folder then has no "viewdef_" file.
    auto* view = dynamic_cast<CDBObjDefView*>(definition);
    CComBSTR text;
    if (view == nullptr || FAILED(view->GetViewDefinitionText(text, folder)))
        return;
    std::ofstream out(platform::os::DiskPath((m_staging + "viewdef_" + suffix).c_str()),
                      std::ios::binary | std::ios::trunc);
    out << platform::com::BstrToAnsi(text) << '\n';
}

// Puts every file into one command line, so a single unsuitable path could spoil the whole call;
// such a path is logged and skipped.
int Snapshot::Zip(const INamedMaps::Entries& files) {
    std::string staging = m_staging;
    // Only the closing "/" goes; Run has set m_staging by now, so it is not empty.
    staging.pop_back();
    std::string line = "zip( -o -9 \"" + m_zip + "\"  -Prefix=\"" + staging + "\"";
    for (const auto& entry : files) {
        const std::string& path = entry.first;
        if (path.find_first_of(kLineBreakers) != std::string::npos) {
            errplog(5154, "___vtlutility( __QXVSS__ ) not zipped: \"%s\"", path.c_str());
            continue;
        }
        line += " \"" + path + "\"";
    }
    line += " )";
    return Shell(line);
}

int Snapshot::Run() {
    const std::string name = SnapshotName();
    // File names are appended to base directly, so the expansion has to end with a separator.
    const std::string base =
        platform::os::NativePath(Substituted(m_session.SubstituteEnv("$(WSPATH:|+-.)")).c_str());
    // base is part of every path in the later shell lines, so an unsuitable character ends the run
    // before a folder is made.
    if (base.find_first_of(kLineBreakers) != std::string::npos) {
        errplog(5154, "___vtlutility( __QXVSS__ ) work directory not usable: \"%s\"", base.c_str());
        return -20;
    }
    // Another snapshot of the same second has its own folder and zip.
    const ::base::NewFolder made = ::base::MakeNewFolder(base + name);
    if (made.path.empty()) {
        errplog(5154, "___vtlutility( __QXVSS__ ) no staging folder: %s", made.refusal.c_str());
        return -20;
    }
    m_staging = made.path + "/";
    m_zip = made.path + ".zip";

    WriteDumps();
    for (const CopyPattern& copy : kCopies)
        CopyFiles(copy);
    // The result is ignored: a missing log does not stop the snapshot.
    CopyCapped(base + "dbms_log.txt", m_staging + "dbms_log.txt", kSnapshotTextCap);
    WriteFolders();

    const std::string map = ListFiles(m_staging + "*.*", true);
    INamedMaps* maps = m_session.GetNamedMaps();
    const INamedMaps::Entries* files = maps != nullptr ? maps->FindMap(map) : nullptr;
    // An empty list (the staging directory could not be made) is no list either.
    if (map.empty() || (files != nullptr && files->empty())) {
        if (files != nullptr)
            maps->Destroy(map);
        errplog(5154, "___vtlutility( __QXVSS__ ) could not collect files to zip (1)");
        return -20;
    }
    // Here the listing gave a name but no map is found under it, which gets its own code.
    if (files == nullptr) {
        errplog(5154, "___vtlutility( __QXVSS__ ) could not get map of files to zip (2)");
        return -21;
    }
    // files points into the map, so zipping has to come before Destroy.
    const int result = Zip(*files);
    maps->Destroy(map);
    if (result != 0) {
        errplog(5154, "___vtlutility( __QXVSS__ ) could create zip-file (3)");
        return result;
    }
    // Set only after the zip succeeded; a failed run leaves the variable as it was.
    m_session.GetEnvironment().put(("QXVSS_FileName=" + m_zip).c_str());
    std::string staging = m_staging;
    staging.pop_back();
    // The result of the removal is ignored, so a folder that stays behind does not turn a finished
    // zip into a failure.
    Shell("rmdir ( -s \"" + staging + "\" )");
    return result;
}

} // namespace

int WriteSupportSnapshot(ISession& session, VTL_DB_WD* context) {
    return Snapshot(session, context).Run();
}

} // namespace builtins
