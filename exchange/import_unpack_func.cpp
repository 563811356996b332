// "___ImportUnPack": a zip package unpacked beside itself for the import.
#include "exchange/import_unpack_func.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "base/text_scan.h"
#include "exchange/export_step.h"
#include "exchange/import_args.h"
#include "interfaces/named_maps.h"
#include "interfaces/session.h"
#include "platform/vtlzip/vtlzip_loader.h"
#include "script/vtl_db_wd.h"

#include <strings.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr int kRefused = -1;
constexpr int kNoPackageIni = 2;
constexpr const char* kPackageIni = "VANTREL_Export.ini";
constexpr const char* kPathKey = "ImportPackageFile";

// The archive library's unpack entry, found along VTLDLLPath and PATH; null (logged) when it
// cannot be had.
::vtlzip::ArchiveEntry UnzipEntry(ISession& session) {
    const std::string dllPath = session.GetEnvString("VTLDLLPath");
    const std::string path = session.GetEnvString("PATH");
    const platform::vtlzip::ArchiveLibrary library =
        platform::vtlzip::LoadArchiveLibrary(dllPath.c_str(), path.c_str());
    if (library.outcome == platform::vtlzip::ArchiveLibrary::Outcome::kLoaded &&
        library.unzip != nullptr)
        return library.unzip;
    errplog(8000, "___ImportUnPack: %s cannot be loaded%s%s", ::vtlzip::kLibraryName,
            library.path.empty() ? "" : ": ", library.errorText.c_str());
    return nullptr;
}

// The package ini at the top of the folder (its name compared without regard to case); empty
// when there is none.
std::string PackageIniIn(const fs::path& folder) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (strcasecmp(entry.path().filename().c_str(), kPackageIni) == 0 &&
            entry.is_regular_file(error))
            return entry.path().string();
    return "";
}

} // namespace

int CImportUnPack_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    (void)text;
    ISession* session = GetUser();
    INamedMaps* maps = session != nullptr ? session->GetNamedMaps() : nullptr;
    const std::optional<std::string> line =
        exchange::SubstitutedStepArgument(*this, context, argument);
    if (maps == nullptr || !line)
        return kRefused;
    std::string map = exchange::ReadImportMapName(*line);
    base::ansi_upper(map);
    const char* value = map.empty() ? nullptr : maps->GetValue(map, kPathKey);
    if (value == nullptr || empty(value))
        return kRefused;
    const std::string archive = value;
    if (archive.find('"') != std::string::npos)
        return kRefused;
    const fs::path path(archive);
    if (strcasecmp(path.extension().c_str(), ".zip") != 0)
        return 0;
    ::vtlzip::ArchiveEntry unzip = UnzipEntry(*session);
    if (unzip == nullptr)
        return kRefused;
    const fs::path folder = fs::path(path).replace_extension();
    const std::string arguments = "-o \"" + archive + "\" \"" + folder.string() + "\"";
    if (const int unpacked = unzip(arguments.c_str()); unpacked != 0)
        return unpacked;
    const std::string ini = PackageIniIn(folder);
    if (ini.empty()) {
        errplog(8000, "___ImportUnPack: %s holds no %s", archive.c_str(), kPackageIni);
        return kNoPackageIni;
    }
    maps->SetValue(map, kPathKey, ini);
    return 0;
}
