// "___ExportDlg": the export data object made and the element types to follow chosen.
#include "exchange/export_dlg_func.h"

#include "base/heap_text.h"
#include "dataobjects/named_selection.h"
#include "exchange/export_args.h"
#include "exchange/export_step.h"
#include "interfaces/named_maps.h"
#include "interfaces/relationship_types.h"
#include "interfaces/session.h"
#include "jobs/link_element.h"
#include "jobs/link_table.h"
#include "platform/com/code_page.h"
#include "script/vtl_db_wd.h"
#include "types/object_model.h"

#include <strings.h>

namespace {

// Begins an export by turning the call into a data object, a named map through which the dialog
// and the following steps share their state. The selection is settled first, then the data object
// and its two type maps are made and filled, and only then does the dialog open, since it is given
// no more than the object's name. An answer of 0 leads on to "___ExportCollect" unless "-sele"
// ends the call there. On the other ways out after its creation the data object stays registered.
constexpr const char* kMarkSelection = "EXPORTSELECTION";

std::string SubstitutedText(ISession& session, VTL_DB_WD* context, const std::string& text) {
    // The substituted text is owned here: it is copied, then released with str_free. A null reads
    // as empty, so callers cannot tell a failure from an empty result.
    char* substituted =
        heap_text_failure_as_none(session.SubstituteFunctions(context, text.c_str()));
    std::string result = substituted != nullptr ? substituted : "";
    str_free(&substituted);
    return result;
}

// Fills the two maps of element types: every type the user may export by its export groups,
// and those that the link table relates as parent to the context's type; "1" for a type whose
// elements can form structures. False when the link table could not be read (its reason
// logged): the export would follow no link.
bool FillTypeMaps(ISession& session, VTL_DB_WD* context, const std::string& contextType,
                  const std::string& allMap, const std::string& availableMap) {
    INamedMaps& maps = *session.GetNamedMaps();
    CObjectModel* model = session.GetObjectModel();
    // Without an object model both maps stay empty and the export still goes on to the dialog.
    if (model == nullptr)
        return true;
    LinkTable* table = session.GetLinkElement().GetLinkTable();
    if (!table->IsRead())
        return false;
    const std::u16string wideContextType = platform::com::AnsiToWide(contextType);
    std::vector<std::string> types;
    model->GetEntityTypeNames(types, true);
    for (const std::string& type : types) {
        // A type without export groups is not exported; that is no fault to log.
        const std::string groups =
            SubstitutedText(session, context, "#(I:" + type + ":ExportGroups)");
        if (groups.empty() || !session.IsInGroup(groups.c_str()))
            continue;
        const std::u16string wideType = platform::com::AnsiToWide(type);
        // A type can form structures when the link table relates it to itself, hence the same name
        // twice. If ASSY is a parent of the context's type PART but not of ASSY, it gets "0" in
        // both maps.
        const char* value = table->CountMatches(wideType.c_str(), wideType.c_str()) > 0 ? "1" : "0";
        maps.SetValue(allMap, type, value);

        if (table->CountMatches(wideType.c_str(), wideContextType.c_str()) > 0)
            maps.SetValue(availableMap, type, value);
    }
    return true;
}

} // namespace

int CExportDlg_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    const std::optional<std::string> line =
        exchange::SubstitutedStepArgument(*this, context, argument);
    const std::optional<exchange::ExportDlgCall> call =
        line ? exchange::ReadExportDlgCall(*line) : std::nullopt;
    if (!call)
        return exchange::kStepRefused;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession& session = *GetUser();
    INamedMaps* maps = session.GetNamedMaps();
    char* type = wd->getEntityType();
    const std::string contextType = type != nullptr ? type : "";
    str_free(&type);
    // Refused before anything is created, so there is nothing to free.
    if (contextType.empty() || maps == nullptr)
        return exchange::kStepRefused;

    std::string selection = call->selection;
    // The marker, in upper or lower case, stands for the context's current selection, which is put
    // under one fixed name; without a current selection the named one gets no elements added.
    if (strcasecmp(selection.c_str(), "__MARK__") == 0) {
        NamedSelection* named = session.GetNamedSelectionRegistry();
        if (named->Selection_Create(wd->getIFolder(), kMarkSelection) != 0)
            return exchange::kStepRefused;
        if (wd->getISelection() != nullptr)
            named->AddSelection(kMarkSelection, wd->getISelection());
        selection = kMarkSelection;
    }
    const std::string& object = call->name;
    maps->Create(object);
    // Must follow the filling of the selection, because the text refers to it by name: for the
    // marker it is "#(selection:EXPORTSELECTION) #(DBI:TITLE)".
    maps->SetValue(object, "infoText",
                   SubstitutedText(session, wd, "#(selection:" + selection + ") #(DBI:TITLE)"));
    maps->SetValue(object, "selectedElements", selection);
    const std::string available = maps->CreateAnonymous();
    const std::string all = maps->CreateAnonymous();
    // Both names are entered before the maps are filled, so "___ExportDataObjectDestroy" can find
    // them even when the filling fails.
    maps->SetValue(object, "availableEtypesMap", available);
    maps->SetValue(object, "allEtypesMap", all);
    if (!FillTypeMaps(session, wd, contextType, all, available))
        return exchange::kStepRefused;

    const LONG answer = session.UICommand(wd->getIFolder(), wd->getISelection(),
                                          wd->getIRecordBuffer(), "ExportLinkDlg", object.c_str());
    if (answer != 0)
        return answer;
    if (exchange::BeginsWithOption(call->rest, "-sele"))
        return 0;
    const std::string next = exchange::NextCallArgument(object, call->rest);
    return CallPublic(wd, "___ExportCollect", next.c_str(), text);
}
