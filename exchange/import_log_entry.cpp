// The import log entry of a package.
#include "exchange/import_log_entry.h"

#include "base/ansi_case.h"
#include "base/auto_char_ptr.h"
#include "base/file_ops.h"
#include "base/heap_text.h"
#include "base/ini_file.h"
#include "base/text_scan.h"
#include "base/vtl_log.h"
#include "exchange/import_package.h"
#include "interfaces/named_maps.h"
#include "interfaces/session.h"
#include "platform/os/native_path.h"

#include <optional>
#include <string>

namespace {

constexpr const char* kLineBreak = "\n\t\t";

std::optional<std::string> Variable(ISession& session, const char* name) {
    std::string value = session.GetEnvString(name);
    return value.empty() ? std::nullopt : std::optional<std::string>(std::move(value));
}

std::optional<std::string> Export(IniFile& ini, const char* key) {
    const char* value = ini.Get(exchange::kExportSection, key);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// The piece with its decoration, or nothing when its value is missing.
std::string Piece(const std::optional<std::string>& value, const char* before, const char* after) {
    return value ? before + *value + after : "";
}

std::string LogPath(ISession& session) {
    const CAutoCharPtr expanded(
        session.SubstituteEnv("$(IMPORTLOGPATH:|+-$DATPATH)log$(_DS)import.log"));
    // The separator variable holds a backslash, as the scripts write paths.
    return empty(expanded.get()) ? "import.log" : platform::os::NativePath(expanded.get());
}

} // namespace

int WriteImportLogEntry(ISession& session, const char* mapName, IniFile& ini) {
    std::string map = mapName != nullptr ? mapName : "";
    base::ansi_upper(map);
    INamedMaps* maps = session.GetNamedMaps();
    const char* package = maps != nullptr ? maps->GetValue(map, "ImportPackageFile") : nullptr;
    const std::string table = exchange::ReadImportSection(ini, "AllElements").table;

    std::string text =
        Piece(Variable(session, "VANTREL_Headline_0"), "", " ") +
        Piece(Variable(session, "VANTREL_Headline_2"), "", "") + kLineBreak +
        Piece(Variable(session, "USERID"), "", " ") +
        Piece(Variable(session, "FULL_USERNAME"), "(", ")") + kLineBreak +
        "Import-Info:" + kLineBreak + Piece(Export(ini, "Export_Date"), "", " ") +
        Piece(Export(ini, "Export_User"), "", " ") + Piece(Export(ini, "Export_Name"), " (", ") ") +
        kLineBreak + Piece(Export(ini, "Export_Info"), "", kLineBreak) +
        Piece(package != nullptr ? std::optional<std::string>(package) : std::nullopt, "",
              kLineBreak) +
        Piece(table.empty() ? std::nullopt : std::optional<std::string>(table), "", kLineBreak);
    const std::string path = LogPath(session);
    // A folder that cannot be made fails the log's write, which answers for it.
    (void)f_mkpath(path.c_str());
    CVTLLog log(path.c_str());
    return log.Log("%s", text.c_str());
}
