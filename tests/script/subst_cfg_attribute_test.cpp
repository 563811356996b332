// The configuration attributes of a record's types: the folder type before the file type before
// the entity type, values substituted and formatted, an attribute stored empty, the new map of
// every attribute with a prefix, and the calls that are refused or reported, an attribute whose
// value asks for itself again among them.
#include "script/subst_cfg_attribute.h"
#include "subst_record_fixture.h"
#include "support/log_lines.h"

#include "interfaces/named_maps.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using substtest::RecordSubstitution;

// The document "A1" of the drawing type in FILES, a folder of its own type, with a file of the
// document type DOC.X.
class AttributeCalls : public RecordSubstitution {
protected:
    void SetUp() override {
        RecordSubstitution::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Run("CREATE TABLE FILES (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, IDENT varchar(10), "
            "FILE_NAME varchar(20), FILE_TYPE varchar(20), ENTITY_TYPE varchar(40))");
        Run("INSERT INTO FILES VALUES (1, 'A1', 'a1.dwg', 'DOC.X', 'DEMO.DRAWING')");
        Configure("Folders/FILES", {{"FolderOnly", "folder"},
                                    {"Both", "from folder"},
                                    {"ExportA", "folder A #(IDENT)"},
                                    {"Empty", ""}});
        Configure("FolderStructure/Test", {{"1", "FILES"}});
        Configure("DocumentTypes/DOC.X",
                  {{"Caption", "Caption of #(IDENT)"}, {"Both", "from doc"}, {"ExportB", "doc B"}});
        Configure("DocumentTypesStructure/Test", {{"1", "DOC.X"}});
        delete m_session->GetObjectModel();
        new CObjectModel(m_session.p); // registers itself with the session, which owns it
        m_model = m_session->GetObjectModel();
        const std::pair<const char*, const char*> kEntitySymbols[] = {
            {"Caption", "entity caption"},
            {"EntityOnly", "entity"},
            {"ExportA", "entity A"},
            {"ExportC", "entity C"},
            {"Self", "#(CFGAttribute Self)"},
            {"Loop1", "#(CFGAttribute Loop2)"},
            {"Loop2", "x#(CFGAttribute Loop1)"},
            {"MapSelf", "#(CFGAttributeMap MapSelf)"},
        };
        for (const auto& [name, value] : kEntitySymbols)
            ASSERT_TRUE(m_model->WriteTypeSymbol("DEMO.DRAWING", name, value, 0)) << name;
        OnRecord(m_context, "FILES", "QELKEY = 1");
    }
    void TearDown() override {
        m_context.init();
        RecordSubstitution::TearDown();
    }
    // The entries of the map that the call names.
    INamedMaps::Entries Map(const char* text) {
        const std::string name = Normal(text, &m_context).value_or("");
        EXPECT_TRUE(std::regex_match(name, std::regex("_M_A_P[0-9]{9}"))) << text << ": " << name;
        const INamedMaps::Entries* map = m_session->GetNamedMaps()->FindMap(name);
        return map != nullptr ? *map : INamedMaps::Entries{{"no map", text}};
    }

    VTL_DB_WD m_context;
};

INSTANTIATE_TEST_SUITE_P(Personality, AttributeCalls, testing::Values(false),
                         selectiontest::PersonalityName);

TEST_P(AttributeCalls, TheFirstTypeThatHasTheAttribute) {
    struct Case {
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        // The folder type lacks it, the file type has it before the entity type.
        {"#(CFGAttribute Caption)|#(CFGAttribute:Caption:A)", "Caption of A1|CAPTION OF A1"},
        {"#(cfgattribute  Both )|#(CFGAttribute EntityOnly)|#(CFGAttribute FolderOnly :s1)",
         "from folder|entity|older"},
        // Stored empty, or found nowhere: nothing, and no report at test level 0.
        {"[#(CFGAttribute Empty)][#(CFGAttribute Missing)][#(CFGAttributeX a)]", "[][][]"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Normal(c.text, &m_context), c.want) << c.text;
    EXPECT_TRUE(testsupport::LogMessages(4721).empty());
    m_session->GetEnvironment().exec("_QEL_TEST_=1");
    EXPECT_EQ(Normal("[#(CFGAttribute Missing)][#(CFGAttribute Empty)]", &m_context), "[][]");
    EXPECT_EQ(testsupport::LogMessages(4721),
              std::vector<std::string>{
                  "(FILES, Etype:DEMO.DRAWING)Attribute not found #(CFGAttribute Missing)"});
}

TEST_P(AttributeCalls, RefusedCallsInsertNothingAndAreReported) {
    EXPECT_EQ(Normal("[#(CFGAttribute )][#(CFGAttribute ::)][#(CFGAttribute $(NOTHING))]"
                     "[#(CFGAttribute Self)][#(CFGAttribute Loop1)]",
                     &m_context),
              "[][][][][x]");
    EXPECT_EQ(testsupport::LogMessages(4721),
              (std::vector<std::string>{"invalid syntax:(CFGAttribute )",
                                        "unknown Error substituting #(CFGAttribute ::)",
                                        "unknown Attribute Name:(CFGAttribute $(NOTHING))",
                                        "recursive use not allowed:(CFGAttribute Self)",
                                        "recursive use not allowed:(CFGAttribute Loop1)"}));
    // Without a working-data context the call is not taken.
    EXPECT_EQ(Normal("a#(CFGAttribute Caption)b"), "ab");
}

TEST_P(AttributeCalls, TheAttributesOfAPrefixInANewMap) {
    const INamedMaps::Entries exports = {
        {"EXPORTA", "folder A A1"}, {"EXPORTB", "doc B"}, {"EXPORTC", "entity C"}};
    EXPECT_EQ(Map("#(CFGAttributeMap Export)"), exports);
    EXPECT_EQ(Map("#(CFGAttributeMap:export)"), exports);
    EXPECT_EQ(Map("#(CFGAttributeMap NoSuchPrefix)"), INamedMaps::Entries{});
    EXPECT_EQ(Map("#(CFGAttributeMap MapSelf)"), (INamedMaps::Entries{{"MAPSELF", ""}}));
    EXPECT_EQ(Normal("[#(CFGAttributeMap )][#(CFGAttributeMap $(NOTHING))][#(CFGAttributeMapX a)]",
                     &m_context),
              "[][][]");
    // A folder alone, whose types are not configured.
    VTL_DB_WD untyped;
    untyped.setCU(m_session.p);
    untyped.setIFolder(Folder("DOCS"));
    EXPECT_EQ(Normal("[#(CFGAttributeMap Export)]", &untyped), "[]");
    EXPECT_EQ(testsupport::LogMessages(4731),
              (std::vector<std::string>{
                  "recursive use not allowed:(CFGAttributeMap MapSelf)",
                  "invalid syntax:(CFGAttributeMap )",
                  "unknown Attribute Name:(CFGAttributeMap $(NOTHING))",
                  "error in ObjectModel::GetPropertiesBeginningWith: #(CFGAttributeMap Export)"}));
}

} // namespace
