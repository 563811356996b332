/*
 * Puts types, their structure levels and their modules into a logged-in session's configuration,
 * and writes the procedure and menu files that the modules name. The session is the shared state:
 * SetUp fills it, the Add methods change its configuration and TearDown releases it. The object
 * model is not touched by the Add methods, so a test adds what it needs, calls Rebuild and only
 * then asks the model, usually with a Context.
 */
#include "types/module_config_support.h"

#include "support/temp_dir.h"
#include "support/unrecorded_config.h"

#include <filesystem>
#include <map>
#include <sstream>

namespace modconfig {

namespace {

// The tens digit tells the part: 1 for element, 2 for document, 3 for application and 4 for folder
// types. No entry is 0, which TypeNumber gives for an unknown name.
const std::map<std::string, int> kTypeNumbers = {
    {"ETYPE_ROOT", 11},  {"ETYPE_MID", 12},   {"ETYPE_LEAF", 13}, {"DOC_PARENT", 21},
    {"DOC_CHILD", 22},   {"APP_BASE", 31},    {"APP_TEN", 32},    {"APP_TWO", 33},
    {"FOLDER_BASE", 41}, {"FOLDER_LEAF", 42},
};

} // namespace

CConfigComponent* AddComponent(CVANTRELUser& session, const std::string& path) {
    return testsupport::Unrecorded(session, [&](Configuration& configuration) {
        return testsupport::MakeComponentPath(configuration, "/QEL:vuv", path);
    });
}

bool SetAttributes(CVANTRELUser& session, const std::string& path, const Attributes& attributes) {
    return testsupport::Unrecorded(session, [&](Configuration& configuration) {
        return testsupport::SetComponentAttributes(configuration, "/QEL:vuv", path, attributes);
    });
}

// The base fixture comes first because the login needs its database. A failed assertion here keeps
// the test body from running, so tests can use the session and its model without checking them.
void ModuleConfigTest::SetUp() {
    ViewsOnDatabase::SetUp();
    m_session = LoggedIn();
    ASSERT_NE(m_session.p, nullptr);
    ASSERT_NE(m_session->GetObjectModel(), nullptr);
}

// Reverse order of SetUp: the session is let go while the base fixture it was logged in on still
// stands.
void ModuleConfigTest::TearDown() {
    m_session.Release();
    ViewsOnDatabase::TearDown();
}

// The component is made in a step of its own, so a type without attributes exists too. A failed
// assertion marks the test as failed but leaves only this helper; the caller goes on.
void ModuleConfigTest::AddType(const char* part, const std::string& name,
                               const Attributes& attributes) {
    const std::string path = std::string(part) + "/" + name;
    ASSERT_NE(AddComponent(*m_session, path), nullptr) << path;
    ASSERT_TRUE(SetAttributes(*m_session, path, attributes)) << path;
}

void ModuleConfigTest::AddStructure(const char* structurePart, const std::string& level,
                                    const Attributes& entries) {
    // "EntityTypesStructure" with level "Leaf" gives "EntityTypesStructure/Leaf"; an empty level
    // must add no slash, as it means the part itself.
    const std::string path =
        level.empty() ? structurePart : std::string(structurePart) + "/" + level;
    ASSERT_TRUE(SetAttributes(*m_session, path, entries)) << path;
}

void ModuleConfigTest::AddModule(const char* part, const std::string& type,
                                 const std::string& module, const std::string& kind,
                                 const std::string& moduleName) {
    // For example "EntityTypes/ETYPE_MID/Modules/Procedures"; the "Modules" component need not
    // exist before.
    const std::string path = std::string(part) + "/" + type + "/Modules/" + module;
    ASSERT_TRUE(SetAttributes(*m_session, path, {{"Type", kind}, {"ModuleName", moduleName}}))
        << path;
}

std::string ModuleConfigTest::WriteProcedures(
    const std::string& file, const std::vector<std::pair<std::string, int>>& functions,
    const std::vector<std::pair<std::string, std::string>>& targets, const std::string& logged) {
    testsupport::DbqWriter writer;
    writer.Header();
    // Declarations come before the procedure bodies. The function WHO is declared for "P_WHO", and
    // the second loop must build the same name for its body.
    for (const auto& [name, result] : functions)
        writer.Function(name, "P_" + name, "");
    // These names get no body here, since their targets lie elsewhere.
    for (const auto& [name, target] : targets)
        writer.Function(name, target, "");
    for (const auto& [name, result] : functions) {
        writer.Procedure("P_" + name);
        // The log call is written ahead of the return, so it runs before the procedure ends.
        if (name == logged)
            writer.Call("___ErrLog", file + " asked");
        writer.Return(std::to_string(result)).EndList();
    }
    writer.End();
    // The path is absolute, so a module given it does not depend on the working directory later
    // on.
    const std::string path = (std::filesystem::current_path() / file).string();
    writer.Save(path);
    return path;
}

std::string ModuleConfigTest::WriteMenuFile(const std::string& file, const std::string& text) {
    const std::string path = (std::filesystem::current_path() / file).string();
    testsupport::WriteFile(path, text);
    return path;
}

// Pointers taken from Model() before this call are invalid afterwards.
CObjectModel* ModuleConfigTest::Rebuild() {
    delete m_session->GetObjectModel();
    return new CObjectModel(m_session.p); // registers itself with the session, which owns it
}

// The record double is built from the folder double, and the context is given the addresses of
// both. The members are therefore declared in the order folder, record, context, and the context
// is destroyed first.
ModuleConfigTest::Context::Context(CVANTRELUser* session, const std::string& folderName,
                                   const std::string& entityType, const std::string& fileType)
    : folder(folderName, entityType, !fileType.empty()), record(folder, fileType, entityType) {
    context.setCU(session);
    if (!fileType.empty())
        context.setIRecordBuffer(&record);
    context.setIFolder(&folder);
}

int ModuleConfigTest::TypeNumber(const std::string& type) {
    const auto found = kTypeNumbers.find(type);
    return found == kTypeNumbers.end() ? 0 : found->second;
}

void ModuleConfigTest::AddStandardTypes() {
    struct Type {
        const char* part;
        const char* name;
        bool application;
    };
    // APP_BASE lies in the application part but is not marked as an application, so it gets
    // neither of the two CHECK functions.
    const Type kTypes[] = {
        {kEntityTypes, "ETYPE_ROOT", false},  {kEntityTypes, "ETYPE_MID", false},
        {kEntityTypes, "ETYPE_LEAF", false},  {kDocumentTypes, "DOC_PARENT", false},
        {kDocumentTypes, "DOC_CHILD", false}, {kApplicationTypes, "APP_BASE", false},
        {kApplicationTypes, "APP_TEN", true}, {kApplicationTypes, "APP_TWO", true},
        {kFolders, "FOLDER_BASE", false},     {kFolders, "FOLDER_LEAF", false},
    };
    for (const Type& type : kTypes) {
        const int number = TypeNumber(type.name);
        // ETYPE_MID answers 12 for both names. WHO exists in each module, so its result tells
        // which type answered; the ONLY_ name belongs to a single type.
        std::vector<std::pair<std::string, int>> functions = {
            {"WHO", number}, {std::string("ONLY_") + type.name, number}};
        if (type.application) {
            functions.emplace_back("CHECKINSTALLED", 1);
            functions.emplace_back("CHECKFUNCSUPPORTED", 1);
        }
        AddType(type.part, type.name);
        // The empty name matches no function, so the other types log nothing. APP_TEN writes
        // "APP_TEN.dbq asked" each time its CHECKFUNCSUPPORTED runs.
        AddModule(type.part, type.name, "Procedures", "DBQ",
                  WriteProcedures(std::string(type.name) + ".dbq", functions, {},
                                  type.application ? "CHECKFUNCSUPPORTED" : ""));
    }
    AddStructure(kEntityTypesStructure, "", {{"1", "ETYPE_ROOT"}, {"2", "ETYPE_MID"}});
    AddStructure(kEntityTypesStructure, "Leaf", {{"1", "ETYPE_LEAF"}});
    AddStructure(kDocumentTypesStructure, "", {{"1", "DOC_PARENT"}, {"2", "DOC_CHILD"}});
    // 10 and 2 sort differently as numbers and as text: 2 comes first as a number, "10" as text.
    // The order of the applications thus shows which comparison was used.
    SetAttributes(*m_session, std::string(kDocumentTypes) + "/DOC_PARENT/Applications/APP_TEN",
                  {{"SequenceNumber", "10"}});
    SetAttributes(*m_session, std::string(kDocumentTypes) + "/DOC_PARENT/Applications/APP_TWO",
                  {{"SequenceNumber", "2"}});
    // "Ten" and "Two" are sibling levels below the one with APP_BASE, so neither application type
    // is a sub type of the other.
    AddStructure(kApplicationTypesStructure, "", {{"1", "APP_BASE"}});
    AddStructure(kApplicationTypesStructure, "Ten", {{"1", "APP_TEN"}});
    AddStructure(kApplicationTypesStructure, "Two", {{"1", "APP_TWO"}});
    AddStructure(kFolderStructure, "", {{"1", "FOLDER_BASE"}, {"2", "FOLDER_LEAF"}});
}

} // namespace modconfig
