// "___Map collectfield" on both personalities over the demo documents: each distinct value of a
// field becomes a key, narrowed by a criterion; a criterion the selection refuses or a sort field
// that names no column ends it with -5 and keeps the keys set before.
#include "builtins_on_database.h"

#include "functions/framework/framework_support.h"
#include "interfaces/named_maps.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using builtinstest::BuiltinsOnDatabase;
using frameworktest::LogMessages;

class CollectFieldTest : public BuiltinsOnDatabase {
protected:
    void SetUp() override {
        BuiltinsOnDatabase::SetUp();
        m_context = Context(nullptr);
    }
    void TearDown() override {
        m_context.reset();
        BuiltinsOnDatabase::TearDown();
    }
    int Map(const std::string& argument) {
        return Call(m_context.get(), "___Map", argument.c_str());
    }
    // The entries of the map as "key=value" joined by ";".
    std::string Entries(const char* name) {
        std::string text;
        m_session->GetNamedMaps()->VisitCopy(
            name, [&text](const std::string& key, const std::string& value) {
                text += (text.empty() ? "" : ";") + key + "=" + value;
            });
        return text;
    }

    std::unique_ptr<VTL_DB_WD> m_context;
};

INSTANTIATE_TEST_SUITE_P(Personalities, CollectFieldTest, testing::Bool(),
                         builtinstest::PersonalityName);

TEST_P(CollectFieldTest, DistinctValuesBecomeKeys) {
    struct Case {
        const char* words; // after "collectfield T "
        int result;
        const char* entries;
    };
    const Case kCases[] = {
        {"db=DEMO_DOCUMENT", 0, ""},
        {"db=DEMO_DOCUMENT \"PRICE > 5\"", 0, ""},
        {"db=DEMO_DOCUMENT \"PRICE > 5\" TITLE=seen", 0, "=seen;Gear=seen;Pump=seen"},
        {"DB=demo_document \"\" TITLE", 0, "=;Gear=;Pump=;Valve="},
        {"db=DEMO_DOCUMENT \"TITLE = 'Valve'\" TITLE=x=y", 0, "Valve=x=y"},
        {"db=DEMO_DOCUMENT \"PRICE > 100\" TITLE=none", 0, ""},
        // A criterion the selection refuses, a sort field that names no column.
        {"db=DEMO_DOCUMENT \"1=1) OR (1=1\" TITLE=x", -5, ""},
        {"db=DEMO_DOCUMENT \"\" NOCOLUMN=x", -5, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.words);
        ASSERT_EQ(Map("create T"), 0);
        ASSERT_EQ(Map("set T kept=before"), 0);
        EXPECT_EQ(Map(std::string("collectfield T ") + c.words), c.result);
        const std::string want =
            *c.entries == '\0' ? "kept=before" : std::string(c.entries) + ";kept=before";
        // "kept" sorts after the capitals and before nothing else collected here.
        EXPECT_EQ(Entries("T"), want);
    }

    // Into a map that does not exist nothing is set; a folder that cannot be had gives -6.
    EXPECT_EQ(Map("collectfield NONE db=DEMO_DOCUMENT \"\" TITLE"), 0);
    EXPECT_EQ(m_session->GetNamedMaps()->FindMap("NONE"), nullptr);
    std::remove("errlog.err");
    EXPECT_EQ(Map("collectfield T db=NO_SUCH_TABLE \"\" TITLE"), -6);
    EXPECT_EQ(LogMessages(11004),
              std::vector<std::string>{"___Map(collectfield) folder NO_SUCH_TABLE not found"});
}

} // namespace
