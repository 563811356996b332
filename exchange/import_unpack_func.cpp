// "___ImportUnPack": a zip package unpacked beside itself for the import.
#include "exchange/import_unpack_func.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "base/text_scan.h"
#include "exchange/export_step.h"
#include "exchange/import_args.h"
#include "exchange/import_refusal.h"
#include "exchange/unpacked_package_move.h"
#include "interfaces/named_maps.h"
#include "interfaces/session.h"
#include "platform/os/disk_path.h"
#include "platform/vtlzip/vtlzip_loader.h"
#include "script/vtl_db_wd.h"

#include <stdlib.h>
#include <strings.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr int kRefused = -1;
constexpr int kNoPackageIni = 2;
// The archive library's answers: the archive cannot be opened, a file cannot be written.
constexpr int kNoArchive = -3;
constexpr int kNotWritten = -4;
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

// A new empty folder beside the folder, for the archive to be unpacked into first; empty when none
// can be made.
fs::path FreshFolderBeside(const fs::path& folder) {
    std::string pattern = folder.string() + ".unpacking-XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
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
    const exchange::ImportExecuteArgs args = exchange::ReadImportExecuteArgs(*line);
    std::string map = args.map;
    base::ansi_upper(map);
    const auto refuse = [&](int result, const char* textId, const std::string& detail) {
        exchange::TellImportRefusal(
            *this, context, exchange::RefusalReason(*this, context, textId, detail), args.silent);
        return result;
    };
    const char* value = map.empty() ? nullptr : maps->GetValue(map, kPathKey);
    if (value == nullptr || empty(value))
        return map.empty() ? kRefused : refuse(kRefused, "#TxIMP1111", map);
    const std::string archive = value;
    if (archive.find('"') != std::string::npos)
        return refuse(kRefused, "#TxIMP1108", archive);
    // The folders are handled on disk; the archive library and the map get the system's names.
    const fs::path path(platform::os::DiskPath(archive.c_str()));
    if (strcasecmp(path.extension().c_str(), ".zip") != 0)
        return 0;
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return refuse(kNoArchive, "#TxIMP1105", archive);
    ::vtlzip::ArchiveEntry unzip = UnzipEntry(*session);
    if (unzip == nullptr)
        return refuse(kRefused, "#TxIMP1108", archive);
    // Unpacked first into a folder of its own, so that a refused archive leaves nothing behind.
    const fs::path folder = fs::path(path).replace_extension();
    const fs::path fresh = FreshFolderBeside(folder);
    if (fresh.empty())
        return refuse(kNotWritten, "#TxIMP1108", archive);
    const std::string arguments = "-o \"" + platform::os::SystemName(path.string()) + "\" \"" +
                                  platform::os::SystemName(fresh.string()) + "\"";
    const int unpacked = unzip(arguments.c_str());
    const std::string unpackFailure =
        unpacked != 0 ? platform::vtlzip::ArchiveFailureText(unpacked) : "";
    const std::string found = unpacked == 0 ? PackageIniIn(fresh) : "";
    const std::string notMoved = found.empty() ? "" : exchange::MoveUnpackedPackage(fresh, folder);
    fs::remove_all(fresh, error);
    if (unpacked != 0)
        return refuse(unpacked, "#TxIMP1108", archive + ": " + unpackFailure);
    if (found.empty())
        return refuse(kNoPackageIni, "#TxIMP1107", archive);
    if (!notMoved.empty())
        return refuse(kNotWritten, "#TxIMP1108",
                      archive + ": " + platform::os::SystemName(notMoved));
    const std::string ini =
        platform::os::SystemName((folder / fs::path(found).filename()).string());
    maps->SetValue(map, kPathKey, ini);
    return 0;
}
