// "___Map", "#(Map ...)" and "Mapexist" on a session without a database: the actions and calls
// with their answers, the generated names, enum over a copy, the saved-map file, the refusals
// with their log lines, and the registry as the rooms below reach it.
#include "functions/framework/framework_support.h"

#include "base/heap_text.h"
#include "functions/builtins/builtin_subst_funcs.h"
#include "functions/builtins/named_map.h"
#include "interfaces/named_maps.h"
#include "interfaces/script_literal.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "support/fault_write.h"
#include "support/faulted_child.h"
#include "support/temp_dir.h"
#include "types/object_model.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using frameworktest::LogMessages;
using frameworktest::ProbeFunc;

// Each test gets its own fixture and with it its own session, so it starts without maps, and the
// first generated name it sees ends in 100.
class NamedMapTest : public testing::Test {
protected:
    void SetUp() override {
        // The log is read back by code later on, so lines left by an earlier test have to go
        // first.
        std::remove("errlog.err");
        // Both "___Map" and the substitution get their session from the context, so this has to be
        // set before either helper below is used.
        m_context.setCU(m_session.p);
    }
    int Map(const char* argument) {
        return m_session->CallInternalFunction(&m_context, "___Map", argument, nullptr);
    }
    // The text as the session's normal list substitutes it in the context; "(null)" for none.
    std::string Subst(const std::string& text, VTL_DB_WD* context = nullptr) {
        // The returned text is heap memory owned by the caller. It is copied into a string before
        // str_free, and a null stands as "(null)", so a call that gives no text can be told from
        // one that gives an empty text.
        char* out = heap_text_failure_as_none(
            m_session->SubstituteFunctions(context ? context : &m_context, text.c_str()));
        const std::string result = out != nullptr ? out : "(null)";
        str_free(&out);
        return result;
    }
    INamedMaps& Registry() { return *m_session->GetNamedMaps(); }

    // Declared before the context on purpose or not, the order counts: members are destroyed in
    // reverse, so the context goes while the session it points to is still held.
    CComPtr<CVANTRELUser> m_session = CVANTRELUser::Create();
    VTL_DB_WD m_context;
};

// One step of a script: a "___Map" call with its result, or a text and what it substitutes to.
struct Step {
    // This pointer decides the kind of step: when it is set, only result is compared; when it is
    // null, only text and want are.
    const char* map; // the argument of "___Map", or null for a substitution
    int result;
    const char* text;
    const char* want;
};
Step M(const char* argument, int result) {
    return {argument, result, nullptr, nullptr};
}
Step S(const char* text, const char* want) {
    return {nullptr, 0, text, want};
}

// The steps of a case run in order on the same session, so each one sees the maps its predecessors
// left. In the first case "set M K=v" gives 0 while M exists, and "set m K=v" gives 1 once M is
// destroyed.
TEST_F(NamedMapTest, ActionsAndCallsAnswerAsTheyShould) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // The square brackets around a call make blanks and empty answers visible: "[K=V ]" differs
    // from "[K=V]", and "[]" means the call gave nothing. "set M D E=x" shows how a key is read:
    // it ends at the first blank unless quoted, so D gets x and the key "D E" stays unknown.
    const Case kCases[] = {
        {"names are upper-cased: m and M are one map",
         {M("create m", 0), S("[#(Map SIZE M)]", "[0]"), M("set M K=v", 0),
          S("[#(map size m)]", "[1]"), S("[#(Map:SIZE m)]", "[1]"), M("destroy M", 0),
          M("set m K=v", 1), S("[#(Map SIZE M)]", "[0]")}},
        {"set: trailing blanks go, keys and values keep their case, no = gives an empty value",
         {M("create M", 0), M("set M K=a b   ", 0), S("[#(Map GET M K)]", "[a b]"),
          M("set M Key", 0), S("[@(Map GET M)]", "[\"K=a b\" Key= ]"), M("set M \"a=b\"=c d", 0),
          S("[#(Map GET M a=b)]", "[c d]"), M("set M x=\"quoted\" ", 0),
          S("[#(Map GET M x)]", "[\"quoted\"]"), M("set M D E=x", 0), S("[#(Map GET M D)]", "[x]"),
          S("[#(Map GET M \"D E\")]", "[]")}},
        {"set substitutes the line first",
         {M("create M", 0), M("set M N=#(Map SIZE M)", 0), S("[#(Map GET M N)]", "[0]")}},
        {"get: a missing key, map or empty value gives no text",
         {M("create M", 0), M("set M E=", 0), S("[#(Map GET M E)]", "[]"),
          S("[#(Map GET M none)]", "[]"), S("[#(Map GET NONE K)]", "[]")}},
        {"remove",
         {M("create M", 0), M("set M A=1", 0), M("set M B=2", 0), M("remove M A", 0),
          S("[#(Map ASLIST M)]", "[B]"), M("remove NONE A", 1)}},
        {"load: a missing source changes nothing, a present one is merged in",
         {M("create A", 0), M("set A K=a", 0), M("set A L=a", 0), M("load A b", 1),
          S("[@(Map GET A)]", "[K=a L=a ]"), M("create B", 0), M("set B L=b", 0), M("set B N=b", 0),
          M("load A b", 0), S("[@(Map GET A)]", "[K=a L=b N=b ]"), M("load NEW B", 0),
          S("[@(Map GET NEW)]", "[L=b N=b ]")}},
        {"lists: keys or values, blank- or comma-separated, quoted as asked",
         {M("create M", 0), M("set M A=1", 0), M("set M \"B C\"=it's", 0),
          S("[#(Map ASCSV M)]", "[A, \"B C\"]"), S("[@(Map ASLISTq M)]", "['A' \"B C\" ]"),
          S("[#(Map ASLIST M)]", "[A \"B C\"]"), S("[#(Map ASLISTQ M)]", "[\"A\" \"B C\"]"),
          S("[#(Map VALUESASCSVq M)]", "['1', 'it's']"), S("[#(Map aslist M)]", "[A \"B C\"]")}},
        {"get without a key: the pairs, a final blank kept by @ only",
         {M("create M", 0), M("set M K=V", 0), S("[@(Map GET M)]", "[K=V ]"),
          S("[#(Map GET M)]", "[K=V]")}},
        {"an empty or missing map gives no list: the last function of the list takes the call",
         {M("create E", 0), S("[#(Map ASLIST E)]", "[]"), S("[#(Map GET E)]", "[]"),
          S("[#(Map ASCSV NONE)]", "[]")}},
        {"an unknown action does nothing: -3 without a further word, 0 with one",
         {M("create M", 0), M("clear M", -3), M("clear M K", 0), M("set M K=v", 0),
          M("clear M K", 0), S("[#(Map SIZE M)]", "[1]")}},
        {"an empty name does nothing", {M("create \"\"", 0), M("set \"\" K=v", 0)}},
        {"calls need their own word and a balanced group",
         {S("[#(Mapx SIZE M)]", "[]"), S("[#(Map)]", "[]"), S("[#( map SIZE M)]", "[0]"),
          S("[#(\t\nMAP SIZE M)]", "[0]"), S("[#(\rmap\tSIZE M)]", "[0]")}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        for (const Step& step : c.steps) {
            if (step.map != nullptr)
                EXPECT_EQ(Map(step.map), step.result) << step.map;
            else
                EXPECT_EQ(Subst(step.text), step.want) << step.text;
        }
        // The cases share one session, so their maps are removed before the next case. The names
        // are in capitals because the registry takes them exactly as given, unlike "___Map", which
        // upper-cases them. The empty name covers the case that tries to create one.
        for (const char* name : {"M", "A", "B", "NEW", "E", ""})
            Registry().Destroy(name);
    }
}

// The last function of the list answers calls that no earlier function takes, and answers them
// with nothing. That makes "[]" and "[0]" tell the two outcomes apart: "[0]" can only come from
// the map function.
TEST_F(NamedMapTest, TheSessionsNormalListTakesTheMapCallsBeforeItsLastFunction) {
    EXPECT_EQ(m_session->GetSubstFuncListNormal().contains("SubstMap"), 1);
    ASSERT_EQ(Map("create M"), 0);
    // Without the built-ins' makers the last function takes the call.
    SubstFuncListNormal without(m_session.p, SubstFuncMakers{});
    // This list is built with no makers for the built-ins, so it lacks SubstMap although it
    // belongs to the same session, which still has the map M.
    EXPECT_EQ(without.contains("SubstMap"), 0);
    EXPECT_EQ(without.Substitute(&m_context, "[#(Map SIZE M)]"), "[]");
    SubstFuncListNormal with(m_session.p, BuiltinSubstFuncMakers());
    EXPECT_EQ(with.Substitute(&m_context, "[#(Map SIZE M)]"), "[0]");
}

// One counter serves both ways of making an unnamed map: the two calls take 100 and 101, and the
// registry's own CreateAnonymous goes on with 102. "crea" is accepted for the action, and the
// words after it do not become the name.
TEST_F(NamedMapTest, GeneratedNamesCountUpFromOneHundred) {
    EXPECT_EQ(Subst("#(Map CREATE)"), "_M_A_P000000100");
    EXPECT_EQ(Subst("#(Map crea x y)"), "_M_A_P000000101");
    EXPECT_EQ(Registry().CreateAnonymous(), std::string("_M_A_P000000102"));
    EXPECT_NE(Registry().FindMap("_M_A_P000000101"), nullptr);
    EXPECT_EQ(Subst("#(Map SIZE _m_a_p000000100)"), "0");
}

TEST_F(NamedMapTest, EnumCallsTheFunctionForEachEntryOfACopy) {
    new CObjectModel(m_session.p); // the session owns it
    // The last number is what the probe answers while it has no body; the end of this test relies
    // on it when it expects 3.
    ProbeFunc& f = frameworktest::AddProbe(*m_session->GetInternalFunctions(), "F", 0, 3);
    // The first call removes every key: the walk over the copy still sees the second.
    f.body = [this](ProbeFunc& self, VTL_DB_WD* context, const char*, const char*) {
        EXPECT_EQ(context->getCU(), static_cast<ISession*>(m_session.p));
        // Both keys are removed in the first call already. A walk over the live map would end
        // there or use an erased entry, so a second call proves that the entries were copied
        // beforehand.
        Map("remove M K1");
        Map("remove M K2");
        return static_cast<int>(self.seen.size());
    };
    ASSERT_EQ(Map("create M"), 0);
    ASSERT_EQ(Map("set M K1=V1"), 0);
    ASSERT_EQ(Map("set M K2=say \"hi\""), 0);
    // The probe notes a call before it runs the body, so the body answers 1 and then 2. The result
    // 2 is therefore the last answer, not the sum, which would be 3.
    EXPECT_EQ(Map("enum M F x"), 2) << "the last call's result";
    ASSERT_EQ(f.seen.size(), 2u);
    EXPECT_EQ(f.seen[0].argument, "\"K1\" \"V1\" x");
    // The value holds double quotes, so it is wrapped in single ones to remain one word. The words
    // after the function's name follow the key and the value unchanged.
    EXPECT_EQ(f.seen[1].argument, "\"K2\" 'say \"hi\"' x");
    EXPECT_EQ(f.seen[0].text, "(null)");
    // The body above emptied the map, so F is not called and the answer is 0 rather than the
    // probe's 3.
    EXPECT_EQ(Map("enum M F"), 0) << "an empty map";
    ASSERT_EQ(Map("set M K=v"), 0);
    f.body = nullptr;
    EXPECT_EQ(Map("enum M F"), 3);
    // With no further words the blank after the value is still there.
    EXPECT_EQ(f.seen.back().argument, "\"K\" \"v\" ");
}

TEST_F(NamedMapTest, DumpAllWritesTheFileFreshAtThePathAsWritten) {
    ASSERT_EQ(Map("create M"), 0);
    ASSERT_EQ(Map("set M K=hello world"), 0);
    ASSERT_EQ(Map("set M =no key"), 0);
    ASSERT_EQ(Map("create A"), 0);
    ASSERT_EQ(Map("set A b=2"), 0);
    ASSERT_EQ(Map("set A a=1"), 0);
    // Maps made below keep their names; an unnamed one, and entries an ini file cannot hold,
    // are left out.
    Registry().Create("lower");
    Registry().SetValue("lower", "k", "v");
    Registry().Create("");
    Registry().SetValue("", "k", "v");
    Registry().SetValue("A", "c=d", "1");
    Registry().SetValue("A", "e", "two\nlines");
    // Sections and keys come in byte order, so capitals precede small letters: A, M, then lower.
    // Missing from it are the empty key of M, the entries "c=d" and "e" of A, and the map without
    // a name.
    const std::string want = "\n[A]\na=1\nb=2\n\n[M]\nK=hello world\n\n[lower]\nk=v\n";

    EXPECT_EQ(Map("dumpAll Out/Sub/Maps.ini"), 0);
    EXPECT_EQ(testsupport::ReadFile("Out/Sub/Maps.ini"), want);
    // Map names are upper-cased by "___Map", but the path is not, which matters where file names
    // are case-sensitive.
    EXPECT_FALSE(std::filesystem::exists("OUT/SUB/MAPS.INI"));
    // Counted before the next dumpAll, which writes to the same log.
    EXPECT_EQ(LogMessages(2006).size(), 2u) << "the ini library's lines for the two entries";

    // An old file is replaced whole; "\" separates folders too.
    testsupport::WriteFile("Out/old.ini", "[OLD]\nx=1\n");
    EXPECT_EQ(Map("dumpAll Out\\old.ini"), 0);
    EXPECT_EQ(testsupport::ReadFile("Out/old.ini"), want);

    // A path that cannot be written: -1 and a line naming it.
    std::filesystem::create_directory("Dir.ini");
    // Two ways to fail: "Dir.ini" is itself a folder, and "plain" is a file, so nothing can be
    // created below it.
    testsupport::WriteFile("plain", "");
    for (const char* path : {"Dir.ini", "plain/maps.ini"}) {
        // Removed for each path, so that the single line expected belongs to this path alone.
        std::remove("errlog.err");
        EXPECT_EQ(Map((std::string("dumpAll ") + path).c_str()), -1) << path;
        const std::vector<std::string> lines = LogMessages(11000);
        ASSERT_EQ(lines.size(), 1u) << path;
        EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
    }
}

// The new file replaces the old one whole: none of the old file's sections stays, a link stays
// a link, a folder at the name is refused, and a file of the name without ".ini" is not the
// ini's to delete.
TEST_F(NamedMapTest, DumpAllReplacesTheOldFileWhole) {
    ASSERT_EQ(Map("create M"), 0);
    ASSERT_EQ(Map("set M K=new"), 0);
    const std::string want = "\n[M]\nK=new\n";
    const std::string old = "[OLD]\nx=1\n";
    std::filesystem::create_directories("t/d");
    testsupport::WriteFile("t/m.ini", old);
    testsupport::WriteFile("t/plain", "not an ini");
    testsupport::WriteFile("t/real.ini", old);
    // The target of a relative link is resolved from the link's own folder, so this points to
    // t/real.ini.
    std::filesystem::create_symlink("real.ini", "t/link.ini");

    // A name without the extension gets ".ini" appended, so this call replaces t/m.ini.
    EXPECT_EQ(Map("dumpAll t/m"), 0);
    EXPECT_EQ(testsupport::ReadFile("t/m.ini"), want);
    EXPECT_EQ(Map("dumpAll t/plain"), 0);
    EXPECT_EQ(testsupport::ReadFile("t/plain.ini"), want);
    EXPECT_EQ(testsupport::ReadFile("t/plain"), "not an ini");
    // Writing through the link must reach t/real.ini. A plain rename onto the link's name would
    // put a file in its place and leave the target old.
    EXPECT_EQ(Map("dumpAll t/link.ini"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink("t/link.ini"));
    EXPECT_EQ(testsupport::ReadFile("t/real.ini"), want);
    // The folder is refused under the name as written. It does not fall back to t/d.ini, although
    // the file t/plain above did lead to t/plain.ini.
    EXPECT_EQ(Map("dumpAll t/d"), -1);
    EXPECT_TRUE(std::filesystem::is_directory("t/d"));
    EXPECT_FALSE(std::filesystem::exists("t/d.ini"));
}

// A failed write (a full disk, a failed device) or a kill at any write leaves the old file whole
// and nothing beside it, and is answered -1.
TEST_F(NamedMapTest, DumpAllThatCannotWriteKeepsTheOldFile) {
    ASSERT_EQ(Map("create M"), 0);
    ASSERT_EQ(Map("set M K=new"), 0);
    const std::string old = "[OLD]\nx=1\n";
    std::filesystem::create_directory("t");
    for (const int error : {ENOSPC, EIO}) {
        // Each round makes the writes fail from a later one on, until a round has fewer writes
        // than nth and so meets no failure. If a dump took three writes, rounds 1 to 3 would have
        // to answer -1, and round 4, counting 3, would have to answer 0 and end the loop.
        for (int nth = 1;; ++nth) {
            // Needed in each round, since the successful round that ends the loop for the first
            // error has replaced the file.
            testsupport::WriteFile("t/m.ini", old);
            std::remove("errlog.err");
            testsupport::FaultWrite fault("t");
            fault.FailFrom(nth, error);
            const int answer = Map("dumpAll t/m");
            if (fault.Count() < nth) {
                EXPECT_EQ(answer, 0);
                // Guards the loop itself: if no write were seen at all, the first round would
                // succeed and none of the checks below would have run.
                EXPECT_GT(nth, 1) << "no write was caught";
                break;
            }
            EXPECT_EQ(answer, -1) << "write " << nth;
            EXPECT_EQ(testsupport::ReadFile("t/m.ini"), old) << "write " << nth;
            // The old file is the only entry allowed; a temporary file left behind would make it
            // two.
            EXPECT_EQ(testsupport::EntriesIn("t"), 1) << "write " << nth;
            EXPECT_EQ(LogMessages(11000).size(), 1u) << "write " << nth;
        }
    }
    // The same search for the last write, but the dump runs in a child that is ended at write nth.
    // No answer means the child ended there; an answer means it got through with fewer writes, so
    // it must be 0.
    for (int nth = 1;; ++nth) {
        testsupport::WriteFile("t/m.ini", old);
        const std::optional<int> answer =
            testsupport::AnswerOfAChildEndedAtWrite("t", nth, [&] { return Map("dumpAll t/m"); });
        if (answer) {
            EXPECT_EQ(*answer, 0);
            EXPECT_GT(nth, 1) << "no write was caught";
            break;
        }
        EXPECT_EQ(testsupport::ReadFile("t/m.ini"), old) << "ended at write " << nth;
        EXPECT_EQ(testsupport::EntriesIn("t"), 1) << "ended at write " << nth;
    }
    // The last child completed its dump, so the old content has to be put back before the full
    // disk is tried.
    testsupport::WriteFile("t/m.ini", old);
    EXPECT_EQ(testsupport::AnswerOnAFullDisk(0, [&] { return Map("dumpAll t/m"); }), -1);
    EXPECT_EQ(testsupport::ReadFile("t/m.ini"), old);
    EXPECT_EQ(testsupport::EntriesIn("t"), 1);
}

TEST_F(NamedMapTest, RefusalsAnswerAndLogAsTheyShould) {
    new CObjectModel(m_session.p); // the session owns it
    m_session->GetEnvironment().exec("_QEL_TEST_=1");
    CPublicFuncVTL* map = m_session->GetInternalFunctions()->Find("___Map");
    ASSERT_NE(map, nullptr);
    struct Case {
        const char* argument; // null: Execute with an empty text
        int result;
        int code;
        const char* line;
    };
    // The results tell the refusals apart where codes coincide: both collectfield rows log under
    // 11004 but answer -4 and -6. The argument messages quote the text before and after
    // substitution, except for an empty one, which has nothing to quote.
    const Case kCases[] = {
        {nullptr, -1, 11000, "___Map() needs argument"},
        {"$(UNSET_VARIABLE)", -1, 11000,
         "___Map() needs argument ('$(UNSET_VARIABLE)' substitutes to '')"},
        {"  ", -1, 11000, "___Map() needs argument ('  ' substitutes to '')"},
        {"create", -2, 11001, "___Map(create) needs 'name' as 2. argument"},
        {"set M", -3, 11002, "___Map() no Key param"},
        {"collectfield M PRICE", -4, 11004, "___Map(collectfield) no param db=..."},
        {"collectfield M db=DEMO_DOCUMENT", -6, 11004,
         "___Map(collectfield) folder DEMO_DOCUMENT not found"},
        {"enum NONE F", -7, 11003, "___Map(enum) Map NONE not found"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument ? c.argument : "(empty)");
        std::remove("errlog.err");
        // The empty text goes straight to the function's Execute, past the session's call by name
        // that the other rows use.
        const int result =
            c.argument != nullptr ? Map(c.argument) : map->Execute(&m_context, "", nullptr);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(LogMessages(c.code), std::vector<std::string>{c.line});
    }

    struct Call {
        const char* text;
        const char* want;
        int code;
        const char* line;
    };
    // The refused calls with balanced brackets all leave "[]", so only the log line shows why each
    // one failed. The action appears there upper-cased, as in FROB, while the call itself is
    // quoted as written.
    const Call kCalls[] = {
        {"[#(Map )]", "[]", 4719, "#(Map ) : MAP-ActionName empty"},
        {"[#(Map: \"\" M)]", "[]", 4719, "#(Map: \"\" M) : MAP-ActionName empty"},
        {"[#(Map frob M)]", "[]", 4719, "#(Map frob M) : unknown ActionName:FROB"},
        {"[#(Map ASLIST NONE)]", "[]", 11003, "#(Map) Map NONE not found"},
        // An unbalanced call is left as written, and the list warns.
        {"[#(Map SIZE M]", "[#(Map SIZE M]", 4712, "#(Map SIZE M ??"},
    };
    for (const Call& c : kCalls) {
        SCOPED_TRACE(c.text);
        std::remove("errlog.err");
        EXPECT_EQ(Subst(c.text), c.want);
        EXPECT_EQ(LogMessages(c.code), std::vector<std::string>{c.line});
    }

    // Without a working-data context the call is no map call.
    VTL_DB_WD untagged;
    untagged.setCU(m_session.p);
    // With another tag the map function does not take the call, so it falls through to the last
    // function and gives no text instead of a generated name.
    std::memcpy(untagged.tag, "VTL_XX_WD", sizeof untagged.tag);
    EXPECT_EQ(Subst("[#(Map CREATE)]", &untagged), "[]");
    // The right tag is back before the context is destroyed at the end of the test.
    std::memcpy(untagged.tag, script::kVtlDbWdTag, sizeof untagged.tag);
    // No earlier call in this test generates a name, so a CREATE that did run would have made
    // exactly this map.
    EXPECT_EQ(Registry().FindMap("_M_A_P000000100"), nullptr);
}

TEST_F(NamedMapTest, MapexistWithOneAndTwoArguments) {
    ASSERT_EQ(Map("create M"), 0);
    ASSERT_EQ(Map("set M Key=v"), 0);
    Registry().Create("lower");
    struct Case {
        const char* condition;
        int want;
    };
    // The map's name is upper-cased before the lookup but the key is not. Hence "m" finds M, "key"
    // does not find Key, and "lower", made directly in the registry, is looked up as LOWER and not
    // found.
    const Case kCases[] = {
        {"Mapexist(\"M\")", 1},          {"Mapexist(\"m\")", 1},
        {"Mapexist(\"N\")", 0},          {"Mapexist(\"lower\")", 0},
        {"Mapexist(\"M\", \"Key\")", 1}, {"Mapexist(\"m\", \"Key\")", 1},
        {"Mapexist(\"M\", \"key\")", 0}, {"Mapexist(\"N\", \"Key\")", 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(wd_checkcond(&m_context, c.condition), c.want) << c.condition;
        // Without a context there is no session to ask, so even the conditions that hold above
        // give 0.
        EXPECT_EQ(wd_checkcond(nullptr, c.condition), 0) << c.condition << " without a context";
    }
}

TEST_F(NamedMapTest, TheRegistryAsTheRoomsBelowReachIt) {
    ASSERT_NE(m_session->GetNamedMaps(), nullptr);
    INamedMaps& maps = Registry();
    EXPECT_EQ(maps.FindMap("Work"), nullptr);
    // A missing map is not created on the way: setting and removing answer 1, and the visit
    // answers false.
    EXPECT_EQ(maps.SetValue("Work", "k", "v"), 1) << "no such map";
    EXPECT_EQ(maps.RemoveKey("Work", "k"), 1);
    EXPECT_FALSE(maps.VisitCopy("Work", [](const std::string&, const std::string&) {}));
    EXPECT_EQ(maps.Create("Work"), 0);
    EXPECT_EQ(maps.SetValue("Work", "b", "2"), 0);
    EXPECT_EQ(maps.SetValue("Work", "a", "1"), 0);
    EXPECT_EQ(maps.SetValue("Work", "B", "3"), 0);
    EXPECT_TRUE(maps.KeyExists("Work", "a"));
    EXPECT_FALSE(maps.KeyExists("WORK", "a")) << "names are used exactly";
    EXPECT_STREQ(maps.GetValue("Work", "b"), "2");
    // Null stands for a missing key.
    EXPECT_EQ(maps.GetValue("Work", "c"), nullptr);
    std::string walked;
    // The visitor removes each key as it is shown, yet the walk completes, because it goes over a
    // copy; afterwards the map itself is empty.
    EXPECT_TRUE(maps.VisitCopy("Work", [&](const std::string& key, const std::string& value) {
        walked += key + "=" + value + ";";
        maps.RemoveKey("Work", key);
    }));
    EXPECT_EQ(walked, "B=3;a=1;b=2;") << "byte order, every entry of the copy";
    EXPECT_TRUE(maps.FindMap("Work")->empty());
    // Creating a map that exists already is no error.
    EXPECT_EQ(maps.Create("Work"), 0);
    const std::string name = maps.CreateAnonymous();
    EXPECT_EQ(name, "_M_A_P000000100");
    EXPECT_EQ(Subst("#(Map SIZE " + name + ")"), "0") << "the same registry as ___Map's";
    EXPECT_EQ(maps.Destroy("Work"), 0);
    EXPECT_EQ(maps.FindMap("Work"), nullptr);

    EXPECT_EQ(NamedMap::ForUser(nullptr), nullptr);
}

// A text made literal for the script language comes back through "___Map" as written, whether it
// stands as the value at the end of the argument or as one quoted word, and runs nothing.
TEST_F(NamedMapTest, ALiteralTextComesBackAsWrittenAndRunsNothing) {
    // Between them the texts hold the opening markers of calls and variables, both kinds of
    // quotes, backslashes and marker characters standing alone.
    const char* const kTexts[] = {
        "inj #(Call ___ErrLog injected) $(USERID)",
        "@(\\n) $HOME #QELKEY",
        "say \"hi\"; it ends",
        "it's a \\back\\slash; and more",
        "#($) #(#) end$ end# end@",
    };
    ASSERT_EQ(Map("create M"), 0);
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        // As the value at the end of the argument, the text needs only its markers escaped;
        // blanks, semicolons and quotes are taken as they are.
        EXPECT_EQ(Map(("set M value=" + subst_escape_markers(text)).c_str()), 0);
        EXPECT_EQ(Subst("#(Map get M value)"), text);
        const std::optional<std::string> word = subst_quoted_word(text);
        ASSERT_TRUE(word);
        // The unescaped text is stored as a key directly in the registry. The quoted word finds it
        // only if substitution turns it back into exactly that text, so "found" checks the round
        // trip.
        Registry().SetValue("M", text, "found");
        EXPECT_EQ(Subst("#(Map get M " + *word + ")"), "found");
    }
    // The first text would log this word if its call were run at any point above.
    EXPECT_EQ(testsupport::ReadFile("errlog.err").find("injected"), std::string::npos);
    // A quoted word has no escape for its own quote.
    EXPECT_EQ(subst_quoted_word("both \" and '"), std::nullopt);
}

} // namespace
