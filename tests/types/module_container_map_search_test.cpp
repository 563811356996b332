#include "types/module_container_map.h"

#include "support/log_lines.h"
#include "types/module_config_support.h"
#include "types/module_container.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using modconfig::ModuleConfigTest;
using testsupport::LinesWithCode;

constexpr const char* kLog = "errlog.err";
// The error-log code of the lines that the applications' "CHECKFUNCSUPPORTED" writes.
constexpr int kAsked = 99999;
// What the built-in functions answer for a name they do not know.
constexpr int kUnknown = 99;

class SearchTest : public ModuleConfigTest {
protected:
    void SetUp() override {
        ModuleConfigTest::SetUp();
        AddStandardTypes();
    }
    CModuleContainer* Type(const char* name) {
        return Model()->GetContainerMap()->FindContainerExact(name);
    }
    // The function called from a context on the folder, element type and file type, with the
    // running type (null: none) set as for a call from inside that type's module.
    int Call(const char* name, const char* running = nullptr, const char* folder = "FOLDER_LEAF",
             const char* fileType = "DOC_CHILD", const char* entityType = "ETYPE_LEAF") {
        Context context(m_session, folder, entityType, fileType);
        if (running != nullptr)
            context.context.SetActElement(Type(running));
        return Model()->CallFunction(&context.context, name, nullptr, nullptr);
    }
};

TEST_F(SearchTest, FolderApplicationDocumentAndElementTypesInThatOrder) {
    // The folder type's module also declares a built-in name and a call from above itself.
    WriteProcedures("FOLDER_LEAF.dbq", {{"WHO", 42}, {"___Return_0", 77}}, {{"UP", "Super.WHO"}});
    Rebuild();
    struct Case {
        const char* name;
        const char* folder;
        const char* fileType;
        int want;
    };
    const Case kCases[] = {
        // The folder type before everything, then its parents.
        {"WHO", "FOLDER_LEAF", "DOC_CHILD", 42},
        {"ONLY_FOLDER_BASE", "FOLDER_LEAF", "DOC_CHILD", 41},
        // "Super." from the folder type's module: the folder type's parent.
        {"UP", "FOLDER_LEAF", "DOC_CHILD", 41},
        // The document type uses its parent's applications; the first one that supports the
        // function (APP_TWO, "SequenceNumber" 2) is searched with its parents, and only it.
        {"WHO", "NO_FOLDER_TYPE", "DOC_CHILD", 33},
        {"ONLY_APP_BASE", "NO_FOLDER_TYPE", "DOC_CHILD", 31},
        {"ONLY_APP_TEN", "NO_FOLDER_TYPE", "DOC_CHILD", kUnknown},
        // Then the document type and its parents, then the element type and its parents.
        {"ONLY_DOC_PARENT", "FOLDER_LEAF", "DOC_CHILD", 21},
        {"ONLY_DOC_CHILD", "FOLDER_LEAF", "DOC_PARENT", kUnknown},
        {"ONLY_ETYPE_MID", "FOLDER_LEAF", "DOC_CHILD", 12},
        {"WHO", "NO_FOLDER_TYPE", "", 13},
        {"ONLY_APP_TWO", "NO_FOLDER_TYPE", "", kUnknown},
        // Names beginning with "___" are the built-in functions', even when a module has them.
        {"___Return_0", "FOLDER_LEAF", "DOC_CHILD", 0},
        {"Super.___Return_0", "FOLDER_LEAF", "DOC_CHILD", 0},
        {"NOT_ANYWHERE", "FOLDER_LEAF", "DOC_CHILD", kUnknown},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Call(c.name, nullptr, c.folder, c.fileType), c.want)
            << c.name << " in " << c.folder << " " << c.fileType;
}

TEST_F(SearchTest, SuperStartsAboveTheRunningType) {
    Rebuild();
    struct Case {
        const char* running;
        const char* name;
        int want;
    };
    const Case kCases[] = {
        {"FOLDER_LEAF", "Super.WHO", 41},
        {"FOLDER_LEAF", "super.  WHO", 41},
        // Past the folder types: the document type without its applications.
        {"FOLDER_BASE", "Super.WHO", 22},
        // From an application: its parents, then the element type.
        {"APP_TWO", "Super.WHO", 31},
        {"APP_BASE", "Super.WHO", 13},
        {"APP_TWO", "Super.ONLY_DOC_CHILD", kUnknown},
        // From a document type: its parents, then the element type.
        {"DOC_CHILD", "Super.WHO", 21},
        {"DOC_PARENT", "Super.WHO", 13},
        {"DOC_CHILD", "Super.ONLY_FOLDER_LEAF", kUnknown},
        // From an element type: its parents only.
        {"ETYPE_LEAF", "Super.WHO", 12},
        {"ETYPE_ROOT", "Super.WHO", kUnknown},
        // Without "Super." the running type does not matter.
        {"ETYPE_ROOT", "WHO", 42},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Call(c.name, c.running), c.want) << c.name << " from " << c.running;
}

TEST_F(SearchTest, AnApplicationThatDoesNotSupportTheFunctionIsPassed) {
    WriteProcedures("APP_TWO.dbq", {{"WHO", 33}, {"CHECKINSTALLED", 1}, {"CHECKFUNCSUPPORTED", 0}});
    Rebuild();
    Context context(m_session, "NO_FOLDER_TYPE", "ETYPE_LEAF", "DOC_PARENT");
    EXPECT_EQ(Model()->ResolveFunction(&context.context, "WHO").first, Type("APP_TEN"));
    EXPECT_EQ(context.context.GetBaseApp(), Type("APP_TEN"));
    EXPECT_EQ(Call("ONLY_APP_TEN", nullptr, "NO_FOLDER_TYPE"), 32);
}

TEST_F(SearchTest, AnUnknownApplicationFallsBackToTheDefault) {
    modconfig::SetAttributes(*m_session, "DocumentTypes/DOC_PARENT/Applications/APP_MISSING",
                             {{"SequenceNumber", "1"}});
    WriteProcedures("APP_TWO.dbq", {{"WHO", 33}, {"CHECKINSTALLED", 1}, {"CHECKFUNCSUPPORTED", 0}});
    Rebuild();
    // Without a default application type the unknown one is logged and passed.
    EXPECT_EQ(Call("WHO", nullptr, "NO_FOLDER_TYPE"), 32);
    EXPECT_EQ(LinesWithCode(kLog, 20000), 1);
    EXPECT_NE(testsupport::ReadFile(kLog).find(
                  "Application APP_MISSING was defined at document type DOC_CHILD but can not be "
                  "found"),
              std::string::npos);

    modconfig::SetAttributes(*m_session, "ApplicationTypes/APP_TEN", {{"ISDEFAULT", "TRUE"}});
    Rebuild();
    Context context(m_session, "NO_FOLDER_TYPE", "ETYPE_LEAF", "DOC_CHILD");
    EXPECT_EQ(Model()->ResolveFunction(&context.context, "WHO").first, Type("APP_TEN"));
    EXPECT_EQ(LinesWithCode(kLog, 20000), 1);
}

// A sequence number beyond the int range orders its application after the others, never by the
// low bits of the number.
TEST_F(SearchTest, ASequenceNumberBeyondTheIntRangeComesLast) {
    modconfig::SetAttributes(*m_session, "DocumentTypes/DOC_PARENT/Applications/APP_TEN",
                             {{"SequenceNumber", "4294967297"}});
    Rebuild();
    EXPECT_EQ(Call("WHO", nullptr, "NO_FOLDER_TYPE"), 33);
}

TEST_F(SearchTest, StagingFoldersUseTheImportFolderType) {
    AddType(modconfig::kFolders, "Folder_Import");
    AddStructure(modconfig::kFolderStructure, "Import", {{"1", "Folder_Import"}});
    AddModule(modconfig::kFolders, "Folder_Import", "Procedures", "DBQ",
              WriteProcedures("import.dbq", {{"WHO", 50}}));
    Rebuild();
    struct Case {
        const char* folder;
        int want;
    };
    const Case kCases[] = {
        {"QEL_EXP", 50}, {"QEL_XEXP_7", 50},    {"QEL_HEXPORT", 50},
        {"QEL_EX", 33},  {"Folder_Import", 50},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Call("WHO", nullptr, c.folder), c.want) << c.folder;
}

TEST_F(SearchTest, TheCacheRestoresTheSearchesStateUntilATypeSymbolIsWritten) {
    Rebuild();
    struct Step {
        const char* what;
        const char* name;
        bool writeSymbol; // write a type symbol before the step
        const char* typeOfSymbol;
        int asked; // questions to the applications so far
    };
    const Step kSteps[] = {
        {"first search", "ONLY_ETYPE_ROOT", false, nullptr, 1},
        {"cached", "ONLY_ETYPE_ROOT", false, nullptr, 1},
        {"miss", "NOT_ANYWHERE", false, nullptr, 2},
        {"miss searched again", "NOT_ANYWHERE", false, nullptr, 3},
        {"failed write keeps the cache", "ONLY_ETYPE_ROOT", true, "NO_TYPE", 3},
        {"write empties the cache", "ONLY_ETYPE_ROOT", true, "FOLDER_LEAF", 4},
        {"cached again", "ONLY_ETYPE_ROOT", false, nullptr, 4},
    };
    for (const Step& s : kSteps) {
        if (s.writeSymbol) {
            EXPECT_EQ(Model()->WriteTypeSymbol(s.typeOfSymbol, "SwitchIdentity", "0", 0),
                      std::string(s.typeOfSymbol) != "NO_TYPE")
                << s.what;
        }
        Context context(m_session, "FOLDER_LEAF", "ETYPE_LEAF", "DOC_CHILD");
        const FoundModule found = Model()->ResolveFunction(&context.context, s.name);
        const bool hit = std::string(s.name) == "ONLY_ETYPE_ROOT";
        EXPECT_EQ(found.first, hit ? Type("ETYPE_ROOT") : nullptr) << s.what;
        EXPECT_EQ(found.second != nullptr, hit) << s.what;
        // The application that answered and the type where the search ended (found there, or
        // the last one tried), from the cache too.
        EXPECT_EQ(context.context.GetBaseApp(), Type("APP_TWO")) << s.what;
        EXPECT_EQ(context.context.GetActElement(), Type("ETYPE_ROOT")) << s.what;
        EXPECT_EQ(LinesWithCode(kLog, kAsked), s.asked) << s.what;
    }
}

} // namespace
