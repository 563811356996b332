#include "script/session_ini.h"

#include "base/error_log.h"
#include "base/file_access.h"
#include "base/file_search.h"
#include "base/ini_file.h"
#include "base/ini_iterator.h"
#include "base/text_scan.h"
#include "platform/os/disk_files.h"
#include "platform/os/native_path.h"
#include "platform/os/process_environment.h"
#include "script/preview_path.h"
#include "script/qelenv.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr char kIniName[] = "vantrel.ini";
constexpr char kPathSection[] = "PATH";
constexpr char kIncludeSection[] = "INCLUDE_INI";

// The directories searched before PATH: windir, VTLETC, PRGPATH and VTLEXE, each behind ";".
std::string SearchList(const QELENV& env) {
    std::string list;
    if (env.get("windir"))
        list += env.expand("$windir;");
    if (env.get("VTLETC"))
        list += env.expand("$(VTLETC:|);");
    if (env.get("PRGPATH"))
        list += env.expand("$(PRGPATH:|);");
    if (!empty(env.get("VTLEXE").value_or(std::string()).c_str()))
        list += env.expand("$(VTLEXE:|);");
    return list;
}

// The ini file's path: in the current directory, along the search list, along PATH, else in
// the program directory (PRGPATH), whether it exists there or not.
std::string FindIni(const QELENV& env) {
    const std::string list = SearchList(env);
    const std::string path = env.get("PATH").value_or(std::string());
    std::vector<char> found(4096);
    if (f_search(found.data(), kIniName, list.c_str(), path.c_str(),
                 static_cast<int>(found.size())) != nullptr)
        return found.data();
    return env.expand("$(PRGPATH:|+)") + kIniName;
}

// The variable an entry "[export ]NAME=value" of a [PATH] section sets: the last word of its key.
std::string VariableOf(const char* key) {
    const char* name = key;
    for (const char* p = key; *p; ++p) {
        if (*p == ' ' || *p == '\t')
            name = p + 1;
    }
    return name;
}

// Executes the [PATH] entries of ini in file order; with onlyUnset those whose variable is set
// already are passed over. A refused statement does not stop the others.
void RunPathSection(QELENV& env, IniFile& ini, bool onlyUnset) {
    IniIterator entries(&ini, kPathSection);
    while (const char* entry = entries.Next()) {
        if (onlyUnset && env.get(VariableOf(entries.Key()).c_str()))
            continue;
        env.exec(entry);
    }
}

// Merges other into the session's ini, keeping (merge) or replacing existing keys. The session's
// ini is writable only for the merge and read-only again on every way out of it, so the combined
// content is never written back to the main file.
void MergeInclude(IniFile& session, IniFile& other, bool merge) {
    struct ReadonlyAgain {
        IniFile& ini;
        ~ReadonlyAgain() { ini.SetReadonly(true); }
    } guard{session};
    session.SetReadonly(false);
    if (merge)
        session.Merge(other);
    else
        session.MergeOverwrite(other);
}

// An include is read only when it is a regular file the process may read: a directory, a FIFO
// or a device would give nothing or block the login.
bool IsReadableFile(const std::string& path) {
    struct stat status {};
    return platform::os::FileStat(path.c_str(), status) == 0 && S_ISREG(status.st_mode) &&
           f_access(path.c_str(), 1) == 0;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

struct IncludeEntry {
    std::string key;
    std::string value;
    std::string text; // key=value, as the log lines quote it
};

// The main file's own include entries: the merges below add the includes' [INCLUDE_INI] entries
// to the session's ini, and those are not processed.
std::vector<IncludeEntry> IncludeEntries(IniFile& ini) {
    std::vector<IncludeEntry> includes;
    IniIterator entries(&ini, kIncludeSection);
    while (const char* entry = entries.Next())
        includes.push_back({entries.Key(), entries.Value(), entry});
    return includes;
}

// Merges or overloads the files the include entries name, in order.
void ProcessIncludes(QELENV& env, IniFile& session, const std::vector<IncludeEntry>& includes) {
    int counter = 0;
    for (const IncludeEntry& include : includes) {
        const std::string expanded = env.expand(include.value.c_str());
        if (empty(expanded.c_str()))
            continue;
        const std::string path = platform::os::NativePath(expanded.c_str());
        if (!IsReadableFile(path)) {
            // MergeX and OverloadX name optional files, reported only while testing.
            const bool optional = StartsWithNoCase(include.key, "overloadx") ||
                                  StartsWithNoCase(include.key, "mergex");
            if (env.GetTestLevel() != 0 || !optional)
                errplog(1000, "vantrel.ini[INCLUDE_INI] File: \"%s\" (\"%s\") not valid",
                        expanded.c_str(), include.text.c_str());
            continue;
        }
        const bool merge = StartsWithNoCase(include.key, "merge");
        if (!merge && !StartsWithNoCase(include.key, "overload")) {
            errplog(1000,
                    "vantrel.ini[INCLUDE_INI] item not valid; ItemName must beginn with "
                    "\"Overload\" or \"Merge\" (\"%s\")",
                    include.text.c_str());
            continue;
        }
        IniFile other(path.c_str(), 1);
        RunPathSection(env, other, merge);
        MergeInclude(session, other, merge);
        const std::string number = "FILE" + std::to_string(++counter);
        session.Set(merge ? "MERGED_INI" : "OVERLOAD_INI", number.c_str(), path.c_str());
        if (!merge && StartsWithNoCase(platform::os::FileNamePart(path.c_str()), "dbpw.ini"))
            session.Set("_vtlusr_", "DBPassWwordFile", path.c_str());
    }
}

// Whether the list of directories separated by ":" holds the directory as one of its entries,
// written exactly so: a directory's name is no pattern and no part of another entry.
bool ListsDirectory(const std::string& list, const std::string& directory) {
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (list.compare(start, end - start, directory) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Adds the preview directory to PATH, in the process environment for the programs started later
// and in the session, unless PATH holds it already. Paths here use "/" and PATH lists them
// separated by ":".
void AddPreviewToPath(QELENV& env) {
    const std::string preview = env.get("VTLPREVIEWPATH").value_or(std::string());
    if (empty(preview.c_str()))
        return;
    const std::string directory = platform::os::NativePath(preview.c_str());
    const std::string path = env.get("PATH").value_or(std::string());
    if (ListsDirectory(path, directory))
        return;
    // An empty entry would put the current directory on the search path.
    const std::string extended = path.empty() ? directory : path + ":" + directory;
    platform::os::SetProcessVariable("PATH", extended);
    // Set as it stands: a "$" in a directory name is no reference.
    env.put(("PATH=" + extended).c_str());
}

} // namespace

void env_loadini(QELENV& env, std::unique_ptr<IniFile>& out) {
    const std::string found = platform::os::NativePath(FindIni(env).c_str());
    out = std::make_unique<IniFile>(found.c_str(), 1);
    IniFile& session = *out;
    RunPathSection(env, session, false);
    ProcessIncludes(env, session, IncludeEntries(session));
    // The preview path keeps its case: file names are case-sensitive here.
    env.exec("VTLPREVIEWPATH=$(VTLPREVIEWPATH:t|- t -$(VTLEXE:|+)preview$(_DS)bin)");
    env.exec(preview_installed(env) ? "VTLFULLPREVIEW=1" : "VTLFULLPREVIEW=0");
    AddPreviewToPath(env);
}
