// "___ExportDataObjectDestroy": an export data object and everything made for it freed.
#include "exchange/export_destroy_func.h"

#include "dataobjects/named_selection.h"
#include "exchange/export_args.h"
#include "exchange/export_step.h"
#include "functions/framework/builtin_log.h"
#include "interfaces/named_maps.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

// Takes an export apart with its data object as the directory: the names of the type maps, the
// selection and the record lists are read from its entries, and each is freed in the registry that
// holds it. The data object goes last.
int CExportDataObjectDestroy_PubFunc::Execute(VTL_DB_WD* context, const char* argument,
                                              const char*) {
    const std::optional<exchange::ExportCall> call = exchange::StepCall(*this, context, argument);
    if (!call)
        return exchange::kStepRefused;
    ISession& session = *GetUser();
    INamedMaps* maps = session.GetNamedMaps();
    const INamedMaps::Entries* object = maps != nullptr ? maps->FindMap(call->name) : nullptr;
    if (object == nullptr || object->size() < 3) {
        builtins::LogCallLine(7201, &session, as_vtl_db_wd(context),
                              "Export data object %s does not exist!", call->name.c_str());
        return 2;
    }
    // A copy, so the names stay readable whatever the Destroy calls below do to the registry that
    // the pointer leads into.
    const INamedMaps::Entries entries = *object;
    // A key that was not set gives an empty text, which the steps below skip; an export that ended
    // before its record lists were made can thus be freed too.
    const auto valueOf = [&](const char* key) {
        const auto found = entries.find(key);
        return found != entries.end() ? found->second : std::string();
    };
    for (const char* key : {"EntityTypes", "EntityTypesAll", "availableEtypesMap", "allEtypesMap"})
        if (const std::string map = valueOf(key); !map.empty())
            maps->Destroy(map);
    if (const std::string selection = valueOf("selectedElements"); !selection.empty())
        session.GetNamedSelectionRegistry()->Delete(selection.c_str());
    for (const char* key : {"ALLELEMENTS", "ALLXREFS", "ALLHISTORY"})
        if (const std::string map = valueOf(key); !map.empty())
            maps->Destroy(map);
    maps->Destroy(call->name);
    return 0;
}
