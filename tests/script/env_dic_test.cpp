/*
 * Checks a dictionary of "name=value" texts from the outside: variables go in through put,
 * statement, exec or an import and are read back as values, stored texts, flags or counts. Each
 * test builds its own dictionary, so no state passes between tests. EnvDic takes assignments and
 * statements as they stand, while QELENV expands references in a statement before running it.
 * Helpers turn sorted blocks and dumps into strings for comparison, and the last test alone shares
 * a dictionary between threads.
 */
#include "base/heap_text.h"
#include "script/qelenv.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Uses findLocked because it gives the whole stored "name=value" text, so a test sees which
// spelling of the name was kept; get gives the value alone. An empty variable still reads as "A=",
// apart from "<unset>".
std::string text_of(const EnvDic& env, const char* name) {
    return env.findLocked(name).value_or("<unset>");
}

// Names match without regard to case, so all three puts reach one variable. "PATH=y" is as long as
// "path=x" and changes only the value; "PATH=yyyy" needs nine characters instead of six and brings
// its own spelling along.
TEST(EnvDicStore, KeepsTheStoredNameWhileTheNewTextFitsItsBlock) {
    EnvDic env;
    ASSERT_EQ(env.put("path=x"), 0);
    ASSERT_EQ(env.put("PATH=y"), 0);
    EXPECT_EQ(text_of(env, "PATH"), "path=y");
    ASSERT_EQ(env.put("PATH=yyyy"), 0);
    EXPECT_EQ(text_of(env, "path"), "PATH=yyyy");
    EXPECT_EQ(env.count(), 1);
}

TEST(EnvDicStore, NormalisesWhiteSpaceBehindTheName) {
    struct Case {
        const char* text;
        const char* stored;
    };
    // White space before '=' is dropped, but behind it belongs to the value, so "A= 1" keeps its
    // blank. Without '=', white space ends the name: "A 1" stores "A=1", and a bare name gets an
    // empty value.
    const Case kCases[] = {
        {"A  =1", "A=1"}, {"A 1", "A=1"}, {"A= 1", "A= 1"}, {"A \t =x y", "A=x y"}, {"A", "A="},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EnvDic env;
        ASSERT_EQ(env.put(c.text), 0);
        EXPECT_EQ(text_of(env, "A"), c.stored);
    }
}

TEST(EnvDicStore, ConvenienceForms) {
    EnvDic env;
    // put gives 1 when there is nothing to store, 0 after a store and -1 when the variable is
    // read-only.
    EXPECT_EQ(env.put("   "), 1);
    EXPECT_EQ(env.put(nullptr), 1);
    EXPECT_EQ(env.putLong("N", -42), 0);
    EXPECT_EQ(env.getLong("N", 7), -42);
    EXPECT_EQ(env.put("E="), 0);
    // The default stands in for a missing variable only; an existing one with an empty value reads
    // as 0.
    EXPECT_EQ(env.getInt("E", 5), 0);
    EXPECT_EQ(env.getInt("MISSING", 5), 5);
    // A value beyond the int range is held at its end, not wrapped to its low bits.
    EXPECT_EQ(env.put("BIG=4294967297"), 0);
    // 4294967297 is 2^32 + 1, so its low 32 bits alone would read as 1.
    EXPECT_EQ(env.getInt("BIG", 5), INT_MAX);
    EXPECT_EQ(env.put("BIG=-4294967297"), 0);
    EXPECT_EQ(env.getInt("BIG", 5), INT_MIN);
    EXPECT_EQ(env.get("E="), std::optional<std::string>(""));
    EXPECT_FALSE(env.get("MISSING"));
    EXPECT_EQ(env.setExportVar(""), 1);
    EXPECT_EQ(env.setExportVar("N"), 0);
    EXPECT_EQ(env.isExport("N"), 1);
    EXPECT_EQ(env.setReadonlyVar("N"), 0);
    EXPECT_EQ(env.put("N=1"), -1);
    EXPECT_EQ(env.clearReadonlyVar("N"), 0);
    EXPECT_EQ(env.put("N=1"), 0);
    EXPECT_EQ(env.isReadonly("MISSING"), 0);
}

TEST(EnvDicStore, NamesOfOneHashAndLengthStayApart) {
    // "AC" and "BA" have the same name hash and length; so have "ACAC" and "BABA".
    EnvDic env;
    for (const char* text : {"AC=1", "BA=2", "ACAC=3", "BABA=4"})
        ASSERT_EQ(env.put(text), 0) << text;
    struct Case {
        const char* name;
        const char* want;
    };
    const Case kCases[] = {
        {"AC", "1"}, {"ba", "2"}, {"AcAc", "3"}, {"BABA", "4"}, {"CA", "<unset>"}};
    for (const Case& c : kCases)
        EXPECT_EQ(env.get(c.name).value_or("<unset>"), c.want) << c.name;
}

TEST(EnvDicStore, LongNamesAreComparedWholeWithoutRegardToCase) {
    // Pairs of one hash and length ("AC" and "BA" in the same place) that differ within the
    // first eight characters, across the eighth and ninth, and behind them.
    EnvDic env;
    // The differing letters are characters 1 and 2 in the first pair, 8 and 9 in the second, 16
    // and 17 in the third.
    const char* const kNames[] = {"AC_LONG_NAME", "BA_LONG_NAME",      "LONG_NAAC",
                                  "LONG_NABA",    "LONG_NAME_1234_AC", "LONG_NAME_1234_BA"};
    for (const char* name : kNames)
        ASSERT_EQ(env.put((std::string(name) + "=" + name).c_str()), 0) << name;
    for (const char* name : kNames) {
        EXPECT_EQ(env.get(name).value_or("<unset>"), name) << name;
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(env.get(lower.c_str()).value_or("<unset>"), name) << lower;
    }
    EXPECT_FALSE(env.get("LONG_NAME_1234_CA").has_value());
    EXPECT_FALSE(env.get("LONG_NACA").has_value());
}

TEST(EnvDicStore, EveryVariableIsFoundAfterManyStoresAndChanges) {
    // More variables than a bucket first has room for, then each value made longer and shorter.
    EnvDic env;
    const auto name = [](int i) { return "VAR_" + std::to_string(i * 7919); };
    // Round one creates the variables, round two lengthens each value by 30 characters, round
    // three leaves just the number. Reading waits until a round's stores are done, so damage to a
    // neighbour shows.
    for (const char* value : {"v", "a much longer value than before", ""}) {
        for (int i = 0; i < 400; ++i)
            ASSERT_EQ(env.put((name(i) + "=" + value + std::to_string(i)).c_str()), 0);
        for (int i = 0; i < 400; ++i)
            ASSERT_EQ(env.get(name(i).c_str()).value_or("<unset>"), value + std::to_string(i))
                << name(i);
    }
    EXPECT_EQ(env.count(), 400);
}

TEST(EnvDicStatement, Grammar) {
    struct Case {
        const char* before; // statements run first, separated by '|'
        const char* statement;
        const char* result; // null: no result
        const char* text;   // stored text of A afterwards ("<unset>" when none)
        int exported;
        int readonly;
    };
    // A statement is stricter than put: "A 1" and a bare "A" give no result and store nothing. A
    // keyword before a bare name changes the flags of an existing variable and gives its stored
    // text, but does not create a missing one. Several keywords may follow "export", whereas "set
    // export A=1" is refused. A read-only variable keeps its value even against another "readonly"
    // assignment.
    const Case kCases[] = {
        {"", "A  =1", "A=1", "A=1", 0, 0},
        {"", "A= 1", "A= 1", "A= 1", 0, 0},
        {"", "set A=1", "A=1", "A=1", 1, 0},
        {"", "SET A=1", "A=1", "A=1", 1, 0},
        {"", "  export A=1", "A=1", "A=1", 1, 0},
        {"", "export readonly save ignorecase A=1", "A=1", "A=1", 1, 1},
        {"", "set export A=1", nullptr, "<unset>", 0, 0},
        {"", "set A", nullptr, "<unset>", 0, 0},
        {"A=5", "set A", "A=5", "A=5", 1, 0},
        {"A=5", "readonly A", "A=5", "A=5", 0, 1},
        {"A=5", "A", nullptr, "A=5", 0, 0},
        {"", "A 1", nullptr, "<unset>", 0, 0},
        {"", "A-B=1", nullptr, "<unset>", 0, 0},
        {"", "# A=1", nullptr, "<unset>", 0, 0},
        {"", "; A=1", nullptr, "<unset>", 0, 0},
        {"", "=1", nullptr, "<unset>", 0, 0},
        {"readonly A=1", "A=2", nullptr, "A=1", 0, 1},
        {"readonly A=1", "readonly A=3", nullptr, "A=1", 0, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.before) + " / " + c.statement);
        EnvDic env;
        std::string before = c.before;
        for (size_t start = 0; start < before.size();) {
            // Without a further '|', find gives npos and min cuts it to the size. For "A=5" end is
            // 3 and start becomes 4, which ends the loop.
            const size_t end = std::min(before.find('|', start), before.size());
            env.statement(before.substr(start, end - start).c_str());
            start = end + 1;
        }
        const std::optional<std::string> result = env.statement(c.statement);
        // The streamed *result is evaluated only if the check fails, that is, when a result
        // exists.
        if (c.result == nullptr)
            EXPECT_FALSE(result) << *result;
        else
            EXPECT_EQ(result.value_or("<none>"), c.result);
        EXPECT_EQ(text_of(env, "A"), c.text);
        EXPECT_EQ(env.isExport("A"), c.exported);
        EXPECT_EQ(env.isReadonly("A"), c.readonly);
    }
}

TEST(EnvDicStatement, PutReadonlyOverwritesReadOnlyVariables) {
    EnvDic env;
    env.statement("readonly A=1");
    // The second argument is the index of '=', here 1. This call replaces a value that a statement
    // could not change, and it exports the variable too.
    EXPECT_EQ(env.putReadonly("A=3", 1), 0);
    EXPECT_EQ(text_of(env, "A"), "A=3");
    EXPECT_EQ(env.isExport("A"), 1);
    // The length counts only when '=' stands there.
    EXPECT_EQ(env.putReadonly("CHANGE_PWD=0", 3), 0);
    // Index 3 is the 'N' and '=' stands at 10, so the name is still taken whole.
    EXPECT_EQ(text_of(env, "CHANGE_PWD"), "CHANGE_PWD=0");
    EXPECT_EQ(env.isReadonly("CHANGE_PWD"), 1);
}

TEST(QelenvExec, ResultsAndTestLevel) {
    QELENV env;
    EXPECT_EQ(env.exec("   "), 1);
    EXPECT_EQ(env.exec("# comment"), 1);
    EXPECT_EQ(env.exec("_QEL_TEST_=8"), 0);
    EXPECT_EQ(env.GetTestLevel(), 8);
    EXPECT_EQ(env.exec("_qel_test_=3"), 0);
    EXPECT_EQ(env.GetTestLevel(), 3);
    // A level beyond the int range stays on: its low bits (0 here) do not switch tests off.
    EXPECT_EQ(env.exec("_QEL_TEST_=4294967296"), 0);
    EXPECT_EQ(env.GetTestLevel(), INT_MAX);
    // Statements are expanded before they run.
    EXPECT_EQ(env.exec("S=B=2"), 0);
    // S was split at its first '=' and holds "B=2", so expansion turns this line into an
    // assignment to B.
    EXPECT_EQ(env.exec("$S"), 0);
    EXPECT_EQ(env.get("B").value_or(""), "2");
    EXPECT_EQ(env.exec("$(NOTHING)"), 1);
    EXPECT_EQ(env.exec("readonly R=1"), 0);
    EXPECT_EQ(env.exec("R=2"), 1);

    EXPECT_EQ(env.execUnquoted(""), -1);
    EXPECT_EQ(env.execUnquoted("Q=\"x y\""), 0);
    EXPECT_EQ(env.get("Q").value_or(""), "x y");
    // The value begins and ends with a quote, but the two do not form one pair around it, so
    // nothing is stripped.
    EXPECT_EQ(env.execUnquoted("Q='a' 'b'"), 0);
    EXPECT_EQ(env.get("Q").value_or(""), "'a' 'b'");
}

TEST(EnvDicImport, ExportsAllAndProtectsTheUser) {
    EnvDic env;
    env.putReadonly("HOME=/kept");
    // The lower-case "userid" shows that the protected names are matched without regard to case.
    // HOME is already read-only, so its import must fail.
    const char* const environment[] = {"userid=x", "LOGNAME=me", "HOME=/h", "PATH=/bin", nullptr};
    env.importEnv(environment);
    EXPECT_EQ(text_of(env, "USERID"), "userid=x");
    EXPECT_EQ(env.isReadonly("USERID"), 1);
    EXPECT_EQ(env.isReadonly("LOGNAME"), 1);
    EXPECT_EQ(env.isReadonly("PATH"), 0);
    EXPECT_EQ(env.isExport("PATH"), 1);
    EXPECT_EQ(env.get("HOME").value_or(""), "/kept");
    EXPECT_FALSE(env.statement("USERID=y"));
    EXPECT_EQ(env.get("USERID").value_or(""), "x");
}

// Takes ownership of a block of NUL-terminated texts that ends with an empty one, and frees it
// after copying. The block must not be null, since its first character is read at once.
std::vector<std::string> block_texts(char* block) {
    std::vector<std::string> texts;
    for (const char* p = block; *p != '\0'; p += std::strlen(p) + 1)
        texts.emplace_back(p);
    mem_free(block);
    return texts;
}

TEST(EnvDicSortedBlock, SelectsAndOrders) {
    EnvDic env;
    EXPECT_EQ(env.getSortedBlock(1), nullptr);
    env.statement("B=2");
    env.statement("export a=1");
    env.statement("export A1=3");
    env.statement("AB=4");
    // Whole texts are compared without regard to case, '=' included: "A1=3" precedes "a=1" because
    // '1' (49) is below '=' (61). Argument 1 selects all variables, 0 the exported ones.
    EXPECT_EQ(block_texts(env.getSortedBlock(1)),
              (std::vector<std::string>{"A1=3", "a=1", "AB=4", "B=2"}));
    EXPECT_EQ(block_texts(env.getSortedBlock(0)), (std::vector<std::string>{"A1=3", "a=1"}));
    env.put("B=5");
    // Argument 3 puts the latest change first: B was created first but has just been stored again,
    // so it leads.
    EXPECT_EQ(block_texts(env.getSortedBlock(3)),
              (std::vector<std::string>{"B=5", "AB=4", "A1=3", "a=1"}));
    EXPECT_EQ(env.getExportedArray().size(), 2u);
}

std::string dump_text(const EnvDic& env) {
    testsupport::TempDir dir;
    const std::string path = dir.file("dump.env");
    FILE* file = std::fopen(path.c_str(), "w");
    env.dump(file);
    // Closing flushes the stream's buffer, which must happen before the file is read.
    std::fclose(file);
    return testsupport::ReadFile(path);
}

TEST(EnvDicDump, WritesStatementsThatLoadBack) {
    EXPECT_EQ(dump_text(EnvDic()), "");

    struct Case {
        const char* statement;
        const char* name;
        const char* value;
    };
    const std::string longValue(20000, 'v');
    const std::string longStatement = "LONG=" + longValue;
    const Case kCases[] = {
        {"PLAIN=a value", "PLAIN", "a value"},
        {"readonly export RO=1", "RO", "1"},
        {"set EX= lead", "EX", " lead"},
        {"EMPTY=", "EMPTY", ""},
        {longStatement.c_str(), "LONG", longValue.c_str()},
    };
    QELENV env;
    for (const Case& c : kCases)
        ASSERT_EQ(env.exec(c.statement), 0) << c.statement;
    env.put("LINES=one\ntwo\r\nthree");

    const std::string text = dump_text(env);
    // Line breaks are written as references, so each variable stays on one line and execFile
    // expands them back.
    EXPECT_EQ(text.find("LINES=one$(\\n)two$(\\r)$(\\n)three\n"), 0u) << text;
    EXPECT_NE(text.find("\nreadonly export RO=1\n"), std::string::npos);
    // Five table entries and LINES make six.
    EXPECT_NE(text.find("\n# numkey: 6\n"), std::string::npos) << text;

    testsupport::TempDir dir;
    const std::string path = dir.file("load.env");
    testsupport::WriteFile(path, text);
    QELENV loaded;
    FILE* file = std::fopen(path.c_str(), "r");
    EXPECT_EQ(loaded.execFile(file), 0);
    std::fclose(file);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const char* name = c.name;
        EXPECT_EQ(loaded.get(name).value_or("<unset>"), c.value);
        EXPECT_EQ(loaded.isExport(name), env.isExport(name));
        EXPECT_EQ(loaded.isReadonly(name), env.isReadonly(name));
    }
    EXPECT_EQ(loaded.get("LINES").value_or(""), "one\ntwo\r\nthree");
}

TEST(EnvDicStats, PrintsCounters) {
    EnvDic env;
    env.put("A=1");
    env.get("A");
    env.get("B");
    testsupport::TempDir dir;
    const std::string path = dir.file("stats.txt");
    FILE* file = std::fopen(path.c_str(), "w");
    env.printStats(file);
    env.printStats(nullptr);
    std::fclose(file);
    EXPECT_EQ(testsupport::ReadFile(path),
              "# numkey: 1\n# numset: 1\n# numget: 2 (successful: 1) \n");
}

TEST(EnvDicThreads, ReadersNeverSeeAPartlyWrittenValue) {
    QELENV env;
    const std::string longValue(200, 'L');
    const std::string shortValue = "s";
    env.put(("VAR=" + longValue).c_str());
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; i < 3000; ++i) {
            // Even rounds store 200 letters and odd ones a single letter, so a torn read would
            // match neither.
            env.put(("VAR=" + (i % 2 ? shortValue : longValue)).c_str());
            env.put(("OTHER" + std::to_string(i % 50) + "=x").c_str());
        }
        stop = true;
    });
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            while (!stop) {
                const std::string value = env.get("VAR").value_or("<unset>");
                const std::string expanded = env.expand("$(VAR)");
                // get and expand read separately, and a store may fall between them. Each is
                // therefore checked against both allowed values, not against the other.
                if ((value != longValue && value != shortValue) ||
                    (expanded != longValue && expanded != shortValue))
                    ++bad;
            }
        });
    // The threads use this function's locals by reference and must end before those go away.
    writer.join();
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(bad.load(), 0);
}

} // namespace
