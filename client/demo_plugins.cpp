/*
 * Makes a demo database, adds the sample plug-ins to its configuration, logs the demo user in, and
 * has the session's object model call one function of each plug-in by name. Both calls share one
 * context, which carries the session and a record of the folder ELEMENT. Each step needs the one
 * before it, and a step that fails ends the run after a printed reason.
 */
#include "client/demo_plugins.h"

#include "client/demo_drawing.h"
#include "client/demo_failures.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "dataobjects/vantrel_folder.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "tools/demo_configuration.h"
#include "types/object_model.h"

#include <exception>
#include <string>

namespace {

constexpr const char* kArgument = "$(USERID)";

// Hands the argument over unexpanded, so any substitution of "$(USERID)" happens behind
// CallFunction; the printed line shows the raw argument beside the result.
void CallAndShow(CObjectModel& objectModel, VTL_DB_WD& context, const char* name, const char* how) {
    PrintLine(how);
    const int result = objectModel.CallFunction(&context, name, kArgument, nullptr);
    PrintLine(std::string("  ") + name + "(\"" + kArgument + "\") gives " + std::to_string(result));
}

} // namespace

void ShowPlugins() {
    PrintSection("Plug-ins");
    const auto made = MakeDemoDatabase("demo-plugins", false, "demo", true);
    if (!made)
        return;
    try {
        tools::AddDemoPlugins(made->database_file);
    } catch (const std::exception& e) {
        PrintDemoFailure(std::string("the sample plug-ins cannot be configured: ") + e.what());
        return;
    }
    const CComPtr<CVANTRELUser> session = LogInDemoUser(*made);
    if (!session)
        return;
    CObjectModel* objectModel = session->GetObjectModel();
    try {
        CComPtr<CVantrelFolder> folder;
        // Attach takes over the reference that CreateFolder returns; a plain assignment would add
        // a second one and the folder would not be released.
        folder.Attach(CVantrelFolder::CreateFolder(u"ELEMENT", session.p));
        // The test for null comes before IsReady, and a missing folder ends in the same message as
        // a missing record.
        CComPtr<CRecordBuffer> record =
            folder && folder->IsReady() ? DemoDrawingRecord(*session, folder) : nullptr;
        if (objectModel == nullptr || !record) {
            PrintDemoFailure("no record of the demo folder ELEMENT (see errlog.err)");
            return;
        }
        // The functions are found along the record's entity type, DEMO.DRAWING, and its parent
        // DEMO.ITEM.
        VTL_DB_WD context;
        context.setCU(session.p);
        context.setIRecordBuffer(record);
        PrintLine("DEMO.ITEM's modules: the library vtlsample.dll and the assembly "
                  "VtlSamplePlugin.dll; USERID=" +
                  session->GetEnvString("USERID"));
        CallAndShow(*objectModel, context, "DllSampleLength",
                    "the library's function receives the argument substituted:");
        CallAndShow(*objectModel, context, "NetSampleLength",
                    "the assembly's function substitutes it through its callback object:");
    } catch (const _com_error& e) {
        PrintDemoFailure("database error: " + e.Description().ToAnsi());
    }
}
