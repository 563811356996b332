/*
 * Builds the menu MAIN for one drawing record and prints it as an indented tree. ShowMenu logs in,
 * opens the folder ELEMENT, puts a record of it into a context and hands that to the object
 * model's BuildMenu. The first item that comes back is the entry to the whole menu, and PrintItems
 * follows it from there.
 */
#include "client/demo_menu.h"

#include "client/demo_drawing.h"
#include "client/demo_failures.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/com/code_page.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "types/menu_interface.h"
#include "types/object_model.h"

#include <string>

namespace {

// Items of one level are followed in the loop through get_Next, while a submenu is printed by
// recursion with four more blanks of indent, directly after the item it belongs to. A null item
// prints nothing.
void PrintItems(IMenu* item, const std::string& indent) {
    for (CComPtr<IMenu> current = item; current != nullptr;) {
        VARIANT_BOOL separator = VARIANT_FALSE;
        current->IsSeparator(&separator);
        if (separator) {
            PrintLine(indent + "----");
        } else {
            CComBSTR text;
            CComBSTR command;
            LONG id = 0;
            current->get_Text(&text);
            current->get_CommandString(&command);
            current->get_CommandId(&id);
            PrintLine(indent + "\"" + platform::com::BstrToAnsi(text) + "\"  command " +
                      platform::com::BstrToAnsi(command) + "  id " + std::to_string(id));
        }
        CComPtr<IMenu> submenu;
        // Success alone is not enough: the call may succeed and still leave the pointer null,
        // which means there is no submenu to print.
        if (SUCCEEDED(current->get_SubMenu(&submenu)) && submenu != nullptr)
            PrintItems(submenu, indent + "    ");
        CComPtr<IMenu> next;
        // A failure ends this level only, and the callers carry on with theirs. A null next item
        // ends it through the loop's condition.
        if (FAILED(current->get_Next(&next)))
            break;
        current = next;
    }
}

} // namespace

void ShowMenu() {
    PrintSection("Menu");
    const auto made = MakeDemoDatabase("demo-menu", false, "demo", true);
    if (!made)
        return;
    const CComPtr<CVANTRELUser> session = LogInDemoUser(*made);
    if (!session)
        return;
    // A session can come back without an object model, so this is tested before BuildMenu is
    // called through it.
    if (session->GetObjectModel() == nullptr) {
        PrintDemoFailure("the demo user cannot log in");
        return;
    }
    try {
        CComPtr<CVantrelFolder> folder;
        folder.Attach(CVantrelFolder::CreateFolder(u"ELEMENT", session.p));
        // DemoDrawingRecord is called only with a folder that exists and is ready; otherwise the
        // record is null and one message covers both cases.
        CComPtr<CRecordBuffer> record =
            folder && folder->IsReady() ? DemoDrawingRecord(*session, folder) : nullptr;
        if (!record) {
            PrintDemoFailure("no record of the demo folder ELEMENT (see errlog.err)");
            return;
        }
        VTL_DB_WD context;
        context.setCU(session.p);
        // The record goes in before the root entity is read, so that the entity type printed below
        // is asked for with the record in place.
        context.setIRecordBuffer(record);
        PrintLine(std::string("menu MAIN for a record of the folder ELEMENT, entity type ") +
                  (context.getRootEntity() ? context.getRootEntity() : "(none)") + ":");
        CComPtr<IMenu> first;
        const int result = session->GetObjectModel()->BuildMenu(&context, "MAIN", &first);
        PrintLine("BuildMenu -> " + std::to_string(result));
        PrintItems(first, "  ");
    } catch (const _com_error& e) {
        PrintDemoFailure("database error: " + e.Description().ToAnsi());
    }
}
