#pragma once
// Test support of the folder's COM methods: a logged-in session of the set-up tool's database
// with its folder on DEMO_DOCUMENT, stand-in public functions in the session's built-in list
// ("___Probe" records its calls, "___Bits" answers the condition bits its argument names),
// menu commands registered for them, folder types with modules in the session's own profile,
// and a record double with a record id.

#include "configuration/config_component.h"
#include "dataobjects/vantrel_folder.h"
#include "functions/framework/framework_support.h"
#include "functions/framework/public_func_list.h"
#include "interfaces/configuration_interfaces.h"
#include "script/vtl_db_wd.h"
#include "session/views_on_database.h"
#include "support/record_double.h"
#include "support/temp_dir.h"
#include "types/menu_command_desc.h"
#include "types/menu_commands.h"
#include "types/object_model.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace foldercom {

using frameworktest::ProbeFunc;

// A public function whose condition state is the number its argument names; it counts the
// questions and keeps the call flags of the last one.
class BitsFunc : public CPublicFuncVTL {
public:
    explicit BitsFunc(CPublicFuncList* list) : CPublicFuncVTL(list, "___Bits", 0) {}
    int Execute(VTL_DB_WD*, const char*, const char*) override { return 0; }
    int CheckCondition(VTL_DB_WD* context, const char* argument) override {
        ++asked;
        flags = context != nullptr ? context->callFlags : 0;
        return argument != nullptr ? std::atoi(argument) : 0;
    }

    int asked = 0;
    std::uint32_t flags = 0;
};

// A record of a folder with a record id (none: get_RecID fails) and an entity type. It hands out
// its folder with a reference; it is not counted itself.
class KeyedRecord : public testsupport::RecordDouble {
public:
    KeyedRecord(IVantrelFolder& folder, LONG recordId, const std::string& entityType)
        : RecordDouble(folder, "", entityType), m_folder(folder), m_recordId(recordId) {}
    HRESULT get_RecID(LONG* id) override {
        if (m_recordId == 0)
            return E_FAIL;
        *id = m_recordId;
        return S_OK;
    }
    HRESULT get_Folder(IVantrelFolder** folder) override {
        *folder = &m_folder;
        m_folder.AddRef();
        return S_OK;
    }

private:
    IVantrelFolder& m_folder;
    LONG m_recordId;
};

using Attributes = std::vector<std::pair<std::string, std::string>>;

class LoggedInFolder : public viewtest::ViewsOnDatabase {
protected:
    void SetUp() override {
        ViewsOnDatabase::SetUp();
        m_session = LoggedIn();
        ASSERT_NE(m_session.p, nullptr);
        CPublicFuncList& list = *m_session->GetInternalFunctions();
        m_probe = &frameworktest::AddProbe(list, "___Probe", 0, 7);
        m_bits = new BitsFunc(&list);
        ASSERT_EQ(list.add(m_bits), 0);
    }
    void TearDown() override {
        m_session.Release();
        ViewsOnDatabase::TearDown();
    }

    // The session's folder of that name, kept by the session.
    CVantrelFolder* Folder(const char* name = "DEMO_DOCUMENT") {
        CVantrelFolder* folder = m_session->GetFolderByName(name);
        EXPECT_NE(folder, nullptr) << name;
        return folder;
    }
    // The id of a menu command that calls the function with the argument.
    LONG Command(const char* function, const char* argument) {
        MenuCommandDesc desc;
        desc.group = "";
        desc.command = function;
        desc.argument = argument;
        return m_session->GetMenuCommands()->RegisterCommand(desc, 0);
    }
    // Sets the attributes of the component at the path below "QEL:vuv" ("Folders/X/Modules/M"),
    // each missing part made in the session's own profile.
    void SetAttributes(const std::string& path, const Attributes& attributes) {
        const bool set = viewtest::Unrecorded(*m_session, [&](Configuration& configuration) {
            CConfigComponent* component =
                configuration.GetRoot()->ResolvePath("/QEL:vuv", true, false, 0);
            std::string rest = path;
            while (component != nullptr && !rest.empty()) {
                const std::string part = rest.substr(0, rest.find('/'));
                rest = part.size() < rest.size() ? rest.substr(part.size() + 1) : "";
                CConfigComponent* child = component->FindChildComponent(part, true, false, 0);
                component = child != nullptr ? child : component->CreateChild(part, false, 0);
            }
            bool all = component != nullptr;
            for (const auto& [name, value] : attributes)
                all = all && component->SetAttributeValue(name, value, 0);
            return all;
        });
        ASSERT_TRUE(set) << path;
    }
    // A folder type with the attributes, listed in the folder structure under the entry named by
    // the position's digits (replacing an entry of that name), whose menu module (when menus is
    // not empty) holds the menu text. The object model walks the entries in the text order of
    // their names ("16" before "2") and makes each listed type the sub type of the one before
    // it, so a type takes every setting it lacks (DBVIEW, ExcludeFromDBDataSync, ...) from the
    // types listed before it; the demo configuration lists ELEMENT at 1 and VTL_LOG at 2.
    void AddFolderType(const std::string& name, int position, const Attributes& attributes,
                       const std::string& menus = "") {
        SetAttributes("Folders/" + name, attributes);
        SetAttributes("FolderStructure", {{std::to_string(position), name}});
        if (menus.empty())
            return;
        const std::string path = (std::filesystem::current_path() / (name + ".mnu")).string();
        testsupport::WriteFile(path, menus);
        SetAttributes("Folders/" + name + "/Modules/Menus",
                      {{"Type", "MNU"}, {"ModuleName", path}});
    }
    // Builds the session's object model again over the configuration.
    void RebuildObjectModel() {
        delete m_session->GetObjectModel();
        new CObjectModel(m_session.p); // registers itself with the session, which owns it
    }

    CComPtr<CVANTRELUser> m_session;
    ProbeFunc* m_probe = nullptr;
    BitsFunc* m_bits = nullptr;
};

} // namespace foldercom
