/*
 * Checks how the container map turns a configuration into chains of type containers and how the
 * model answers questions about them. Usually a test writes types, structures and modules into the
 * session's configuration, then calls Rebuild(), and only then asks Model() or Map(), because the
 * containers reflect what the configuration held when they were made. A bad entry does not stop
 * the building but shows up in the error log, so the tests count log lines by code beside checking
 * results. The later tests share one set of types whose attribute values reveal which type gave
 * the answer.
 */
#include "types/module_container_map.h"

#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"
#include "types/module_config_support.h"
#include "types/module_container.h"
#include "types/object_rights.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using modconfig::Attributes;
using modconfig::ModuleConfigTest;
using testsupport::LinesWithCode;

constexpr const char* kLog = "errlog.err";

// The type's chain from its root: "A->B->C"; "-" for an unknown type.
std::string Chain(CModuleContainerMap& map, const char* type) {
    std::string chain;
    // Walks upwards from the type and puts each name in front, so the result reads from the root
    // down: "C", then "B->C", then "A->B->C". The walk ends only at a null parent, so a cycle in
    // the parents would never finish.
    for (CModuleContainer* c = map.FindContainerExact(type); c != nullptr; c = c->GetParent())
        chain = c->GetName() + (chain.empty() ? "" : "->") + chain;
    return chain.empty() ? "-" : chain;
}

class ModuleContainerMapTest : public ModuleConfigTest {
protected:
    // The map is fetched on each call instead of being kept, so a test holds no reference from
    // before a Rebuild().
    CModuleContainerMap& Map() { return *Model()->GetContainerMap(); }
};

// Covers the rules that turn structure levels into one parent chain: the order inside a level, the
// step into a nested level, a name without a type and a repeated name.
TEST_F(ModuleContainerMapTest, StructureLevelsChainTheTypesInNameOrder) {
    for (const char* type : {"A", "B", "C", "D", "E", "TWICE", "AFTER"})
        AddType(modconfig::kEntityTypes, type);
    // "10" sorts before "2": A -> B -> C; the nested level continues below C; a missing type is
    // skipped and a type named twice keeps its first place but parents the next one.
    AddStructure(modconfig::kEntityTypesStructure, "", {{"1", "A"}, {"2", "C"}, {"10", "B"}});
    AddStructure(modconfig::kEntityTypesStructure, "Sub",
                 {{"1", "D"}, {"2", "MISSING"}, {"3", "E"}});
    AddStructure(modconfig::kEntityTypesStructure, "Sub/Deeper", {{"1", "TWICE"}});
    // The second mention of TWICE makes a container of its own below the first one. AFTER
    // therefore has the chain "TWICE->TWICE->AFTER", while a lookup of TWICE still finds the first
    // container, whose chain names it once.
    AddStructure(modconfig::kEntityTypesStructure, "Sub/Deeper/Again",
                 {{"1", "TWICE"}, {"2", "AFTER"}});
    Rebuild();
    struct Case {
        const char* type;
        const char* chain;
    };
    // The lower-case "a" finds A, so the lookup ignores case. E hangs directly on D because the
    // missing type between them leaves no gap in the chain.
    const Case kCases[] = {
        {"a", "A"},
        {"B", "A->B"},
        {"C", "A->B->C"},
        {"D", "A->B->C->D"},
        {"E", "A->B->C->D->E"},
        {"TWICE", "A->B->C->D->E->TWICE"},
        {"AFTER", "A->B->C->D->E->TWICE->TWICE->AFTER"},
        {"MISSING", "-"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Chain(Map(), c.type), c.chain) << c.type;
    // The structure holds one missing and one repeated type, and exactly one line with each of
    // these two codes is expected.
    EXPECT_EQ(LinesWithCode(kLog, 20012), 1);
    EXPECT_EQ(LinesWithCode(kLog, 20011), 1);
    EXPECT_NE(testsupport::ReadFile(kLog).find("not able to read component MISSING in EntityTypes"),
              std::string::npos);
}

} // namespace

// The "ISDEFAULT" symbol is taken out of the types of a kind until one of them declares itself the
// default, whatever its value was; types after that keep theirs. So D_ANY loses its "yes" without
// becoming the default, E_FIRST loses its "TRUE" by becoming it, and E_SECOND still has "true".
TEST_F(ModuleContainerMapTest, TheFirstTypeDeclaringItselfDefaultIsTheDefault) {
    struct Type {
        const char* part;
        const char* name;
        const char* isDefault; // null: no attribute
        const char* keeps;     // the "ISDEFAULT" symbol afterwards; null: none
    };
    // "TRUE" and "1" make a type the default, "yes" and "0" do not. The second entity type would
    // qualify too, which shows that the first one wins.
    const Type kTypes[] = {
        {modconfig::kEntityTypes, "E_FIRST", "TRUE", nullptr},
        {modconfig::kEntityTypes, "E_SECOND", "true", "true"},
        {modconfig::kDocumentTypes, "D_ANY", "yes", nullptr},
        {modconfig::kDocumentTypes, "D_ONE", "1", nullptr},
        {modconfig::kFolders, "F_ZERO", "0", nullptr},
        {modconfig::kApplicationTypes, "A_NONE", nullptr, nullptr},
    };
    for (const Type& t : kTypes) {
        AddType(t.part, t.name,
                t.isDefault ? Attributes{{"IsDefault", t.isDefault}} : Attributes{});
        // The folder structure has its own constant because its name does not follow the pattern
        // of the part's name plus "Structure". The comparison goes through std::string so that it
        // compares the text and not the pointers.
        const std::string structure = std::string(t.part) == modconfig::kFolders
                                          ? modconfig::kFolderStructure
                                          : std::string(t.part) + "Structure";
        // The type's name also serves as the name of its structure entry. Entries are taken in
        // name order, so E_FIRST comes before E_SECOND and D_ANY before D_ONE.
        AddStructure(structure.c_str(), "", {{t.name, t.name}});
    }
    Rebuild();
    EXPECT_EQ(Model()->DefaultElementType(), Map().FindContainerExact("E_FIRST"));
    EXPECT_EQ(Model()->DefaultDocumentType(), Map().FindContainerExact("D_ONE"));
    // A kind without a declared default has a null default type; neither "0" nor a missing
    // attribute makes the model pick one.
    EXPECT_EQ(Model()->DefaultFolderType(), nullptr);
    EXPECT_EQ(Model()->DefaultApplicationType(), nullptr);
    for (const Type& t : kTypes) {
        // The start value shows whether a failed lookup left the output alone. The lookup runs
        // without the parents, since E_SECOND and E_FIRST stand in one chain and the question is
        // what the type itself still holds.
        std::string value = "none";
        CModuleContainer* type = Map().FindContainerExact(t.name);
        ASSERT_NE(type, nullptr) << t.name;
        EXPECT_EQ(type->GetSymbol("ISDEFAULT", value, false), t.keeps != nullptr) << t.name;
        EXPECT_EQ(value, t.keeps ? t.keeps : "none") << t.name;
    }
}

// One bad module must cost neither its type nor the other modules of that type, and a type without
// modules still gets a container.
TEST_F(ModuleContainerMapTest, ModulesThatCannotBeMadeAreSkipped) {
    AddType(modconfig::kEntityTypes, "MODS");
    AddType(modconfig::kEntityTypes, "NO_MODULES");
    AddStructure(modconfig::kEntityTypesStructure, "", {{"1", "MODS"}, {"2", "NO_MODULES"}});
    const std::string file = WriteProcedures("mods.dbq", {{"F", 5}});
    struct Module {
        const char* name;
        const char* kind;
    };
    // Module kinds are compared without regard to case but with their blanks: "dbq" works, while
    // "DBQ " is as unknown as "XYZ". The working module is added last, after the two that fail.
    const Module kModules[] = {
        {"M1_unknown", "XYZ"}, {"M2_blank", "DBQ "}, {"M3_net", "NET"}, {"M4_good", "dbq"}};
    // The .NET module names no assembly: it is made, defines nothing and starts no runtime.
    for (const Module& m : kModules)
        AddModule(modconfig::kEntityTypes, "MODS", m.name, m.kind,
                  std::string(m.kind) == "NET" ? "" : file);
    // The component is marked abstract before Rebuild(), since the container's IsAbstract() is
    // expected to show the mark afterwards. AddComponent() is used here on a type that AddType()
    // has already made.
    viewtest::Unrecorded(*m_session, [&](Configuration&) {
        return modconfig::AddComponent(*m_session, "EntityTypes/NO_MODULES")->SetAbstract(true, 0);
    });
    Rebuild();
    const std::string log = testsupport::ReadFile(kLog);
    // Two lines, one for the unknown kind and one for the kind with the trailing blank. The whole
    // log is printed on failure, because the count alone would not say which module was reported.
    EXPECT_EQ(LinesWithCode(kLog, 3101), 2) << log;
    EXPECT_EQ(log.find("Module M3_net"), std::string::npos) << log;
    for (const char* name : {"M1_unknown", "M2_blank"})
        EXPECT_NE(log.find(std::string("Failure in CreateModule of Element MODS, Module ") + name),
                  std::string::npos)
            << name;
    CModuleContainer* mods = Map().FindContainerExact("MODS");
    ASSERT_NE(mods, nullptr);
    // The 5 is the value written for F in the procedure file, so the call got through to M4_good
    // although other modules of the same type could not be made.
    EXPECT_EQ(mods->CallFunction(nullptr, "F", nullptr, nullptr), 5);
    EXPECT_FALSE(mods->IsAbstract());
    CModuleContainer* empty = Map().FindContainerExact("NO_MODULES");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->IsAbstract());
    // A container answers -1 when none of its modules defines the function, which is also its
    // answer when it has no modules.
    EXPECT_EQ(empty->CallFunction(nullptr, "F", nullptr, nullptr), -1);
}

// Covers two different failures: a kind's name that cannot be converted, and a kind that converts
// but for which no container can be made.
TEST_F(ModuleContainerMapTest, AKindThatCannotBeReadIsLoggedAndSkipped) {
    struct Case {
        const char* name;
        CONFIGTYPE type;
    };
    // Names match without regard to case but must match completely, so "STATUS " with its blank
    // fails. "ROOT" is refused although the enumeration has a root value, and a null name is
    // refused as well.
    const Case kCases[] = {
        {"folder", CONFIGTYPE_Folder},
        {"File_Type_Structure", CONFIGTYPE_FileTypeStructure},
        {"APPLICATION_TYPE", CONFIGTYPE_ApplicationType},
        {"view_definition", CONFIGTYPE_ViewDefinition},
        {"STATUS", CONFIGTYPE_Status},
        {"STATUS ", CONFIGTYPE_None},
        {"ROOT", CONFIGTYPE_None},
        {nullptr, CONFIGTYPE_None},
    };
    for (const Case& c : kCases) {
        // Starts with a value that no row expects, so a conversion that fails without writing
        // CONFIGTYPE_None is noticed.
        CONFIGTYPE type = CONFIGTYPE_Root;
        EXPECT_EQ(ConfigTypeFromName(c.name, type), c.type != CONFIGTYPE_None)
            << (c.name ? c.name : "null");
        EXPECT_EQ(type, c.type) << (c.name ? c.name : "null");
    }
    // A map of its own instead of the model's lets the test call InitializeSingleType() directly
    // with bad arguments.
    CModuleContainerMap map;
    EXPECT_FALSE(map.InitializeSingleType(m_session, "ENTITY_TYPE", "NO_STRUCTURE", nullptr));
    EXPECT_FALSE(
        map.InitializeSingleType(nullptr, "ENTITY_TYPE", "ENTITY_TYPE_STRUCTURE", nullptr));
    // An unknown structure name and a null session end in the same code, hence two lines.
    EXPECT_EQ(LinesWithCode(kLog, 20014), 2);
    EXPECT_NE(
        testsupport::ReadFile(kLog).find("Error in InitializeSingleType: ENTITY_TYPE NO_STRUCTURE"),
        std::string::npos);
    // A kind the factory does not know makes no container.
    AddType(modconfig::kEntityTypes, "T");
    AddStructure(modconfig::kEntityTypesStructure, "", {{"1", "T"}});
    EXPECT_TRUE(
        map.InitializeSingleType(m_session, "ENTITY_TYPE", "ENTITY_TYPE_STRUCTURE", nullptr));
    EXPECT_NE(map.FindContainerExact("t"), nullptr);
    // STATUS is a valid name according to the table above, so this call gets past the conversion
    // and fails later, with code 20010 instead of 20014. The structure is the one that has just
    // worked for ENTITY_TYPE.
    EXPECT_FALSE(map.InitializeSingleType(m_session, "STATUS", "ENTITY_TYPE_STRUCTURE", nullptr));
    EXPECT_EQ(LinesWithCode(kLog, 20010), 1);
}

// Follows one attribute through a row of writes and compares two places after each: the symbol in
// the container and the value in the configuration component.
TEST_F(ModuleContainerMapTest, WriteSymbolSetsOrPublishesTheAttribute) {
    AddType(modconfig::kEntityTypes, "WT", {{"Color", "red"}});
    AddStructure(modconfig::kEntityTypesStructure, "", {{"1", "WT"}});
    Rebuild();
    CComPtr<IConfigurationComponent> types;
    ASSERT_EQ(m_session->GetConfiguration(CONFIGTYPE_EntityType, &types), S_OK);
    CComPtr<IConfigurationComponent> type;
    ASSERT_EQ(types->GetChildComponent(CComVariant(std::string_view("WT")), VARIANT_TRUE, &type),
              S_OK);
    // What the component holds: the attribute's value and the first layer with own data.
    auto stored = [&] {
        CComBSTR value;
        LONG profile = -2;
        type->GetAttribute(CComBSTR(std::string_view("Color")), VARIANT_TRUE, &value);
        type->GetProfile(&profile);
        return platform::com::BstrToAnsi(value) + "@" + std::to_string(profile);
    };
    struct Case {
        const char* type;
        const char* value;
        int mode;
        bool result;
        const char* symbol;
        const char* component;
    };
    // The rows build on each other, so their order matters. Mode 0 sets the value and leaves it at
    // layer 0; mode 1 with a null value keeps "blue" and moves it to layer 1; mode 2 does both in
    // one call, giving "green@1". The unknown type then fails and changes nothing.
    const Case kCases[] = {
        {"wt", "blue", 0, true, "blue", "blue@0"},
        {"WT", nullptr, 1, true, "blue", "blue@1"},
        {"WT", "green", 2, true, "green", "green@1"},
        {"NO_TYPE", "x", 0, false, "green", "green@1"},
    };
    for (const Case& c : kCases) {
        // The attribute is stored as "Color", written as "COLOR" and read as "color", so the three
        // spellings must lead to the same symbol.
        EXPECT_EQ(Model()->WriteTypeSymbol(c.type, "COLOR", c.value, c.mode), c.result) << c.mode;
        std::string symbol;
        EXPECT_TRUE(Model()->GetTypeSymbol("WT", "color", symbol));
        EXPECT_EQ(symbol, c.symbol) << c.mode;
        EXPECT_EQ(stored(), c.component) << c.mode;
    }
    // A write that the component refuses is no success and leaves the symbols alone.
    std::string symbol = "none";
    EXPECT_FALSE(Model()->WriteTypeSymbol("WT", "", "x", 2));
    EXPECT_FALSE(Model()->GetTypeSymbol("WT", "", symbol));
    EXPECT_EQ(symbol, "none");
}

// The standard types with attributes for the type questions.
class TypeQuestionsTest : public ModuleContainerMapTest {
protected:
    // The base SetUp() comes first because the helpers work on its session, and Rebuild() comes
    // last so that the containers see the attributes and the abstract mark. A failed ASSERT here
    // keeps the test body from running.
    void SetUp() override {
        ModuleContainerMapTest::SetUp();
        AddStandardTypes();
        // This type has no INFO of its own and so must stay out of the document type lists, even
        // where its "Kind" fits the question.
        AddType(modconfig::kDocumentTypes, "DOC_NOINFO", {{"Kind", "drawing"}});
        AddStructure(modconfig::kDocumentTypesStructure, "", {{"3", "DOC_NOINFO"}});
        // Several types share an attribute name with different values: P is "folder" or "elem", Q
        // is "app" or "doc". The value found thus names the type that was asked first. Most of the
        // values sit at parents, so finding them from the leaf types also tests the way up the
        // chain.
        const std::pair<const char*, Attributes> kAttributes[] = {
            {"EntityTypes/ETYPE_ROOT", {{"RootOnly", "r"}, {"P", "elem"}, {"R", "elem"}}},
            {"EntityTypes/ETYPE_LEAF", {{"Description", "leaf"}}},
            {"DocumentTypes/DOC_PARENT",
             {{"INFO", "parent info"},
              {"Kind", "Drawing 2D"},
              {"Count", "2"},
              {"Q", "doc"},
              {"Large", "4294967296"}}},
            {"DocumentTypes/DOC_CHILD",
             {{"INFO", "child info"},
              {"Kind", "3D drawing"},
              {"Count", "0"},
              {"Empty", ""},
              {"Large", "-4294967295"}}},
            {"ApplicationTypes/APP_TWO", {{"Q", "app"}}},
            {"Folders/FOLDER_BASE", {{"P", "folder"}}},
        };
        for (const auto& [path, attributes] : kAttributes)
            ASSERT_TRUE(modconfig::SetAttributes(*m_session, path, attributes)) << path;
        viewtest::Unrecorded(*m_session, [&](Configuration&) {
            return modconfig::AddComponent(*m_session, "EntityTypes/ETYPE_MID")
                ->SetAbstract(true, 0);
        });
        Rebuild();
    }

    // Puts names, infos and their order into one string, so a single comparison checks all three.
    static std::string Names(const std::vector<std::pair<std::string, std::string>>& list) {
        std::string names;
        for (const auto& [name, info] : list)
            names += (names.empty() ? "" : ",") + name + "=" + info;
        return names;
    }
};

// The list is not sorted by name, as DOC_PARENT comes before DOC_CHILD. The INFO symbol supplies
// the text beside each name.
TEST_F(TypeQuestionsTest, DocumentTypesAreSelectedByTheirSymbols) {
    std::vector<std::pair<std::string, std::string>> all;
    EXPECT_EQ(Model()->GetDocTypeNames(all), 2);
    EXPECT_EQ(Names(all), "DOC_PARENT=parent info,DOC_CHILD=child info");
    struct Case {
        const char* item;
        const char* value;
        const char* want;
    };
    // Without a star the whole value must match, ignoring case. A star at the end means
    // "contains": "drawing*" finds both "Drawing 2D" and "3D drawing", but a star in front does
    // not work that way. A null value only asks whether the symbol exists. For "Large", the low 32
    // bits of 4294967296 are 0 and those of -4294967295 are 1, so a cut-off number would select
    // DOC_CHILD instead of DOC_PARENT.
    const Case kCases[] = {
        {nullptr, nullptr, "DOC_PARENT=parent info,DOC_CHILD=child info"},
        {"", "", "DOC_PARENT=parent info,DOC_CHILD=child info"},
        {"", "x", ""},
        {"kind", "drawing 2d", "DOC_PARENT=parent info"},
        {"Kind", "DRAWING", ""},
        {"Kind", "drawing*", "DOC_PARENT=parent info,DOC_CHILD=child info"},
        {"Kind", "2d*", "DOC_PARENT=parent info"},
        {"Kind", "*2d*", ""},
        {"Count", "", "DOC_PARENT=parent info"},
        // A count beyond the int range keeps its sign, never the sign of its low bits.
        {"Large", "", "DOC_PARENT=parent info"},
        {"Empty", nullptr, "DOC_CHILD=child info"},
        {"Missing", nullptr, ""},
    };
    for (const Case& c : kCases) {
        std::vector<std::pair<std::string, std::string>> list;
        // The list is new for each row, so the returned count must equal its size.
        const int count = Model()->GetDocTypeNamesWithInfo(list, c.item, c.value);
        EXPECT_EQ(count, static_cast<int>(list.size()));
        EXPECT_EQ(Names(list), c.want)
            << (c.item ? c.item : "null") << " " << (c.value ? c.value : "null");
    }
    EXPECT_EQ(LinesWithCode(kLog, 20004), 1);
}

// The folder type's value wins over the element type's, and the base application's over the
// document type's.
TEST_F(TypeQuestionsTest, PropertiesComeFromTheContextsTypesInOrder) {
    struct Case {
        const char* attribute;
        const char* fileType;
        bool baseApp;
        const char* want; // null: not found
    };
    // With a base application the answer for Q changes from "doc" to "app". Without a file type, Q
    // is not found even though the base application has it, so the application is asked only along
    // with a document type.
    const Case kCases[] = {
        {"P", "DOC_CHILD", false, "folder"},
        {"q", "DOC_CHILD", false, "doc"},
        {"Q", "DOC_CHILD", true, "app"},
        {"Q", "", true, nullptr},
        {"R", "", false, "elem"},
        {"Missing", "DOC_CHILD", true, nullptr},
    };
    for (const Case& c : kCases) {
        Context context(m_session, "FOLDER_LEAF", "ETYPE_LEAF", c.fileType);
        // A function search leaves the application that answered in the context; here it is set by
        // hand, so that the order can be tested without a search.
        if (c.baseApp)
            context.context.SetBaseApp(Map().FindContainerExact("APP_TWO"));
        std::string value = "none";
        EXPECT_EQ(Model()->GetProperty(&context.context, c.attribute, value), c.want != nullptr)
            << c.attribute;
        EXPECT_EQ(value, c.want ? c.want : "none") << c.attribute;
    }
    // A context without a folder and a null context both fail, but together they leave only one
    // line with this code.
    VTL_DB_WD noFolder;
    std::string value;
    EXPECT_FALSE(Model()->GetProperty(&noFolder, "P", value));
    EXPECT_FALSE(Model()->GetProperty(nullptr, "P", value));
    EXPECT_EQ(LinesWithCode(kLog, 20002), 1);

    std::string symbol;
    // RootOnly is set at ETYPE_ROOT alone, so the answer for the leaf type comes through its
    // parents.
    EXPECT_TRUE(Model()->GetTypeSymbol("etype_leaf", "ROOTONLY", symbol));
    EXPECT_EQ(symbol, "r");
    EXPECT_FALSE(Model()->GetTypeSymbol("NO_TYPE", "ROOTONLY", symbol));
}

// The prefix query gathers the entity type's, the file type's and the folder's symbols with
// their parents; a name several of them have keeps the folder's value, the last one asked.
TEST_F(TypeQuestionsTest, PropertiesByPrefixComeFromEveryTypeOfTheContext) {
    using Properties = std::map<std::string, std::string>;
    struct Case {
        const char* prefix;
        const char* folder;
        const char* entityType;
        const char* fileType;
        bool known;
        Properties want;
    };
    // The prefix ignores case and the names come back in upper case: "r" yields ROOTONLY. The
    // child's "3D drawing" wins over the parent's "Drawing 2D". The result says whether one of the
    // three types is known and not whether something was found: NOTHING gives true with an empty
    // map, while three unknown types give false.
    const Case kCases[] = {
        {"P", "FOLDER_LEAF", "ETYPE_LEAF", "DOC_CHILD", true, {{"P", "folder"}}},
        {"r", "FOLDER_LEAF", "ETYPE_LEAF", "", true, {{"R", "elem"}, {"ROOTONLY", "r"}}},
        {"k", "NO_FOLDER", "NO_TYPE", "DOC_CHILD", true, {{"KIND", "3D drawing"}}},
        {"c", "FOLDER_LEAF", "ETYPE_LEAF", "DOC_PARENT", true, {{"COUNT", "2"}}},
        {"NOTHING", "FOLDER_LEAF", "ETYPE_LEAF", "", true, {}},
        {"P", "NO_FOLDER", "NO_TYPE", "", false, {}},
    };
    for (const Case& c : kCases) {
        Context context(m_session, c.folder, c.entityType, c.fileType);
        Properties properties;
        EXPECT_EQ(Model()->GetPropertiesBeginningWith(&context.context, c.prefix, properties),
                  c.known)
            << c.prefix << " " << c.folder;
        EXPECT_EQ(properties, c.want) << c.prefix << " " << c.folder;
    }
    // One map serves both failing calls, and it must still be empty after them.
    Properties properties;
    VTL_DB_WD noFolder;
    EXPECT_FALSE(Model()->GetPropertiesBeginningWith(&noFolder, "P", properties));
    EXPECT_FALSE(Model()->GetPropertiesBeginningWith(nullptr, "P", properties));
    EXPECT_TRUE(properties.empty());
}

TEST_F(TypeQuestionsTest, TypeListsAndTheHierarchy) {
    std::vector<std::string> names;
    // ETYPE_MID is missing from both lists because SetUp() made it abstract.
    EXPECT_EQ(Model()->GetEntityTypeNames(names, false), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"ETYPE_LEAF", "ETYPE_ROOT"}));
    names.clear();
    EXPECT_EQ(Model()->GetEntityTypeNames(names, true), 1);
    EXPECT_EQ(names, (std::vector<std::string>{"ETYPE_LEAF"}));

    // Kind 0 stands for every kind. The 16 are the eleven types that the dump test names, the four
    // replication folders and the import's root folder. Inherited symbols count, so "RootOnly"
    // finds the three element types. The value asked for must be in upper case: "APP" finds the
    // stored "app", but "app" finds nothing.
    struct Collect {
        int kind;
        const char* attribute;
        const char* value;
        int count;
    };
    // Every type: the standard ones, the four folders every new database configures for
    // replication and its root folder of the import.
    const Collect kCollect[] = {
        {0, nullptr, nullptr, 16}, {CModuleContainer::kApplicationType, nullptr, nullptr, 3},
        {0, "Q", nullptr, 4},      {0, "Q", "APP", 1},
        {0, "Q", "app", 0},        {CModuleContainer::kElementType, "RootOnly", "R", 3},
    };
    for (const Collect& c : kCollect) {
        std::vector<CModuleContainer*> found;
        EXPECT_EQ(Map().CollectContainers(found, c.kind, c.attribute, c.value), c.count)
            << c.kind << " " << (c.attribute ? c.attribute : "") << " " << (c.value ? c.value : "");
    }

    struct Parent {
        const char* parent;
        const char* child;
        bool anyKind;
        bool want;
        int code; // logged, 0: none
    };
    // A type counts as its own parent. Unless other kinds are allowed, the parent must be an
    // element type, otherwise code 20007 is logged; a child of another kind is just answered with
    // false. An unknown parent and an unknown child have separate codes.
    const Parent kParents[] = {
        {"ETYPE_ROOT", "etype_leaf", false, true, 0},
        {"ETYPE_LEAF", "ETYPE_LEAF", false, true, 0},
        {"ETYPE_LEAF", "ETYPE_ROOT", false, false, 0},
        {"ETYPE_MID", "DOC_CHILD", false, false, 0},
        {"FOLDER_BASE", "FOLDER_LEAF", false, false, 20007},
        {"FOLDER_BASE", "FOLDER_LEAF", true, true, 0},
        {"NO_TYPE", "ETYPE_LEAF", false, false, 20005},
        {"ETYPE_ROOT", "NO_TYPE", false, false, 20008},
    };
    for (const Parent& p : kParents) {
        // Counts the lines before the call, because the log keeps those of earlier calls and only
        // the growth belongs to this row.
        const int before = p.code ? LinesWithCode(kLog, p.code) : 0;
        EXPECT_EQ(Model()->EntityTypeIsParentOf(p.parent, p.child, p.anyKind), p.want)
            << p.parent << " " << p.child;
        if (p.code) {
            EXPECT_EQ(LinesWithCode(kLog, p.code), before + 1) << p.parent << " " << p.child;
        }
    }

    // Compares the pointers: an unknown type and a type without rights of its own both get the one
    // shared default object, never null.
    const CObjectRights* unknown = Model()->GetObjectRights("NO_TYPE");
    EXPECT_EQ(unknown, &CObjectRights::Default());
    EXPECT_EQ(unknown->GetUserRights(), 0x40000000u);
    EXPECT_EQ(Model()->GetObjectRights("FOLDER_LEAF"), unknown);
    EXPECT_EQ(Model()->GetElementTypeRights("NO_TYPE"), 1023);
}

TEST_F(TypeQuestionsTest, TheDumpListsEveryTypeInNameOrder) {
    std::FILE* stream = std::fopen("types.txt", "w");
    Model()->DumpModules(stream);
    // Closing flushes the stream; reading the file earlier could miss the end of the dump.
    std::fclose(stream);
    const std::string dump = testsupport::ReadFile("types.txt");
    std::size_t last = 0;
    for (const char* type :
         {"APP_BASE", "APP_TEN", "APP_TWO", "DOC_CHILD", "DOC_NOINFO", "DOC_PARENT", "ETYPE_LEAF",
          "ETYPE_MID", "ETYPE_ROOT", "FOLDER_BASE", "FOLDER_LEAF"}) {
        // The quotes and the tab belong to the heading of a type's entry, so a name that merely
        // appears in a hierarchy line does not match. A missing entry gives npos, the largest
        // value, which would pass the order check below; that is why it has a check of its own.
        const std::size_t at = dump.find(std::string("Element=\"") + type + "\" \t");
        EXPECT_NE(at, std::string::npos) << type;
        EXPECT_GT(at, last) << type;
        last = at;
    }
    // The hierarchy is printed from the root down, with the dumped type at the end.
    EXPECT_NE(dump.find("Hierarchie\nETYPE_ROOT->ETYPE_MID->ETYPE_LEAF\n"), std::string::npos);
    EXPECT_NE(dump.find("Hierarchie\nAPP_BASE->APP_TWO\n"), std::string::npos);
    EXPECT_NE(dump.find("INFO:\tparent info\n"), std::string::npos);
}
