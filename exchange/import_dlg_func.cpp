// "___ImportDlg": the client's package choice, the unpacking and the execution of an import.
#include "exchange/import_dlg_func.h"

#include "base/ansi_case.h"
#include "exchange/export_step.h"
#include "exchange/import_args.h"
#include "interfaces/named_maps.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

#include <optional>
#include <string>

int CImportDlg_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    const std::optional<std::string> line =
        exchange::SubstitutedStepArgument(*this, context, argument);
    if (!line)
        return exchange::kStepRefused;
    const exchange::ImportDlgArgs args = exchange::ReadImportDlgArgs(*line);
    if (args.map.empty())
        return exchange::kStepRefused;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = GetUser();
    // The map is made by its name as given, which is the caller's data and no text of the script
    // language (as "___Map create" would read it), under the upper-case name the maps use.
    std::string name = args.map;
    base::ansi_upper(name);
    INamedMaps* maps = session->GetNamedMaps();
    if (maps != nullptr)
        maps->Create(name);
    // A package named in the argument is the dialog's choice to offer.
    if (maps != nullptr && !args.package.empty())
        maps->SetValue(name, "ImportPackageFile", args.package);
    if (const LONG chosen =
            session->UICommand(wd->getIFolder(), wd->getISelection(), wd->getIRecordBuffer(),
                               "ImportDlg", args.map.c_str());
        chosen != 0)
        return static_cast<int>(chosen);
    // The unpacking takes the execution's options too: a silent import shows no message box.
    const std::string execute = args.rest.empty() ? args.map : args.map + " " + args.rest;
    if (args.unpack) {
        if (const int unpacked = CallPublic(wd, "___ImportUnPack", execute.c_str(), text);
            unpacked != 0)
            return unpacked;
    }
    if (!args.execute)
        return 0;
    return CallPublic(wd, "___ImportExecute", execute.c_str(), text);
}
