// "___ExportCollect": the records of an export gathered into the data object's lists.
#include "exchange/export_collect_func.h"

#include "base/text_scan.h"
#include "dataobjects/named_selection.h"
#include "exchange/export_args.h"
#include "exchange/export_collect_helper.h"
#include "exchange/export_step.h"
#include "functions/framework/builtin_log.h"
#include "interfaces/named_maps.h"
#include "interfaces/session.h"
#include "jobs/link_element.h"
#include "jobs/link_table.h"
#include "script/vtl_db_wd.h"

// Runs the collecting step of an export on one data object. It first checks the maps and the
// selection name that the object refers to, and each missing piece ends the call with its own
// logged code. It then clones the named selection, registers three new lists in the object and
// lets ExportCollectHelper fill them. Only after a successful collection are the counts and folder
// names written back, because the confirming function is called next with the same object name.
int CExportCollect_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    const std::optional<exchange::ExportCall> call = exchange::StepCall(*this, context, argument);
    if (!call)
        return exchange::kStepRefused;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession& session = *GetUser();
    INamedMaps* maps = session.GetNamedMaps();
    const char* object = call->name.c_str();
    // Logs and hands back the result, so each check is a single return. Two texts are passed every
    // time, which is why a format with one name ends in a further "%s" filled with "".
    const auto fail = [&](int code, int result, const char* format, const char* first,
                          const char* second) {
        builtins::LogCallLine(code, &session, wd, format, first, second);
        return result;
    };
    if (maps == nullptr || maps->FindMap(call->name) == nullptr)
        return fail(7101, 2, "Export data object %s does not exist!%s", object, "");
    const char* types = maps->GetValue(call->name, "EntityTypes");
    if (types == nullptr)
        return fail(7102, 2, "No Map EntityTypes defined in export data object %s!%s", object, "");
    // Copied, so that the name does not depend on how long the maps keep the returned pointer
    // valid while they are changed below.
    const std::string typesMap = types;
    if (maps->FindMap(typesMap) == nullptr)
        return fail(7103, 2, "Map EntityTypes=%s defined in export data object %s does not exist!",
                    typesMap.c_str(), object);
    const char* typesAll = maps->GetValue(call->name, "EntityTypesAll");
    if (typesAll == nullptr)
        return fail(7104, 2, "No Map EntityTypesAll defined in export data object %s!%s", object,
                    "");
    const std::string typesAllMap = typesAll;
    if (maps->FindMap(typesAllMap) == nullptr)
        return fail(7105, 2,
                    "Map EntityTypesAll=%s defined in export data object %s does not exist!",
                    typesAllMap.c_str(), object);
    const char* selected = maps->GetValue(call->name, "selectedElements");
    if (selected == nullptr)
        return fail(7106, 2, "No entry selectedElements defined in export data object %s!%s",
                    object, "");
    const std::string selection = selected;
    // A blank entry gives the same message as a missing one, and only the code tells them apart.
    if (empty(selection.c_str()))
        return fail(7107, 2, "No entry selectedElements defined in export data object %s!%s",
                    object, "");
    CComPtr<IVantrelSelection> clone;
    if (session.GetNamedSelectionRegistry()->Clone(selection.c_str(), &clone) != 0 ||
        clone == nullptr)
        return fail(7108, 3, "No selected elements found, named selection %s does not exist!%s",
                    selection.c_str(), "");
    LONG count = 0;
    // A count that cannot be read is answered like an empty selection.
    if (FAILED(clone->get_Count(&count)) || count < 1)
        return fail(7109, 3, "No elements selected, named selection %s is empty!%s",
                    selection.c_str(), "");

    std::string lists[3];
    const char* keys[3] = {"ALLELEMENTS", "ALLXREFS", "ALLHISTORY"};
    // The order of the keys must match the helper's last three constructor arguments. The helper
    // skips ids that a list already holds and takes the element count from the list's size, so
    // each run needs lists of its own.
    for (int i = 0; i < 3; ++i) {
        lists[i] = maps->CreateAnonymous();
        maps->SetValue(call->name, keys[i], lists[i]);
    }
    // A link table that cannot be read (its reason logged) would let the collection follow no
    // link.
    if (!session.GetLinkElement().GetLinkTable()->IsRead())
        return exchange::kStepRefused;
    ExportCollectHelper helper(wd, typesMap, typesAllMap, session.GetLinkElement(), lists[0],
                               lists[1], lists[2]);
    // On a failure the lists stay registered with what was gathered so far, but no counts are
    // written and no further function is called.
    if (!helper.Collect(clone))
        return exchange::kStepRefused;
    maps->SetValue(call->name, "exportElementCount", std::to_string(helper.GetElementCount()));
    maps->SetValue(call->name, "exportFilesCount", std::to_string(helper.GetFilesCount()));
    maps->SetValue(call->name, "exportFilesSize", std::to_string(helper.GetFilesSize()));
    maps->SetValue(call->name, "AllElementFolders", helper.GetElementFolders());
    maps->SetValue(call->name, "AllHistoryFolders", helper.GetHistoryFolders());
    if (exchange::BeginsWithOption(call->rest, "-noconfirm"))
        return 0;
    // Name "BOM" with rest "-sele" is passed on as "BOM -sele", and with a blank rest as "BOM".
    const std::string next = exchange::NextCallArgument(call->name, call->rest);
    return CallPublic(wd, "___ExportConfirm", next.c_str(), text);
}
