#include "script/env_read_cache.h"

#include "script/subst_func_list.h"
#include "session/vantrel_user.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

namespace {

// The error log without its times and errno values.
std::string LogLines() {
    std::istringstream in(testsupport::ReadFile("errlog.err"));
    std::string lines;
    for (std::string line; std::getline(in, line);) {
        const std::size_t code = line.find(" :(");
        const std::size_t errnoText = line.rfind(", errno=");
        if (code == std::string::npos || line.compare(code + 3, 5, "-----") == 0)
            continue;
        lines += line.substr(code + 2, errnoText - code - 2) + "\n";
    }
    return lines;
}

// The dictionary's look-ups and successful look-ups as its statistics print them.
std::pair<long, long> Reads(const QELENV& environment) {
    std::FILE* stream = std::tmpfile();
    environment.printStats(stream);
    std::rewind(stream);
    char line[256] = {};
    std::pair<long, long> reads{-1, -1};
    while (std::fgets(line, sizeof line, stream) != nullptr)
        std::sscanf(line, "# numget: %ld (successful: %ld)", &reads.first, &reads.second);
    std::fclose(stream);
    return reads;
}

// What expanding one reference did: the text appended, how far it read, the log lines, and the
// look-ups it counted (all, successful).
struct Expanded {
    std::string text;
    std::ptrdiff_t read;
    std::string log;
    std::pair<long, long> reads;
};

class EnvReadCacheTest : public testing::Test {
protected:
    void SetUp() override {
        environment.put("NAME=value");
        environment.put("Mixed_Case=mixed");
        environment.put("EMPTY=");
        environment.put("BLANK=   ");
        environment.put("LIST=a,b");
        environment.put("INNER=NAME");
        environment.put(("LONG=" + std::string(2000, 'l')).c_str());
    }

    // One reference (the text behind the marker) expanded with the cache or, without one, on
    // its own under the lock.
    Expanded Expand(const char* reference, QELENV::ReadCache* cache) {
        std::remove("errlog.err");
        const std::pair<long, long> before = Reads(environment);
        std::string out;
        const char* end = cache != nullptr ? environment.expandRef(out, reference, *cache)
                                           : environment.expandRef(out, reference);
        if (cache != nullptr)
            cache->release();
        const std::pair<long, long> after = Reads(environment);
        return {out,
                end - reference,
                LogLines(),
                {after.first - before.first, after.second - before.second}};
    }

    QELENV environment;
};

// Every form of reference gives with the cache (first and again, when the cache holds the name)
// what it gives on its own: the same text, the same end, the same log lines, the same reads.
TEST_F(EnvReadCacheTest, ReferencesReadAsOnTheirOwn) {
    const char* const kReferences[] = {
        "NAME rest",
        "(NAME) rest",
        "( NAME)",
        "(NAME )",
        "name",
        "(nAmE)",
        "MIXED_case",
        "(EMPTY)",
        "BLANK!",
        "(NOSUCH)",
        "NOSUCH",
        "(LIST:u)",
        "(NOSUCH:-dflt)",
        "(BLANK:-dflt)",
        "((INNER))",
        "(($INNER))",
        "(\\n)x",
        "(\\x41)",
        "()",
        "(",
        "(NAME",
        "$",
        "",
        "(NAME:-x) more",
        "LONG",
        "(LONG)",
        " NAME",
        "-NAME",
        "(NAME)(NAME)",
        "NAME.x",
    };
    for (const char* reference : kReferences) {
        QELENV::ReadCache cache;
        const Expanded alone = Expand(reference, nullptr);
        for (const Expanded& cached : {Expand(reference, &cache), Expand(reference, &cache)}) {
            EXPECT_EQ(cached.text, alone.text) << reference;
            EXPECT_EQ(cached.read, alone.read) << reference;
            EXPECT_EQ(cached.log, alone.log) << reference;
            EXPECT_EQ(cached.reads, alone.reads) << reference;
        }
    }
}

// The cache gives what the dictionary holds now: after a store, in another dictionary, after a
// name was set that was unknown before.
TEST_F(EnvReadCacheTest, TheCacheFollowsTheDictionary) {
    QELENV::ReadCache cache;
    QELENV other;
    other.put("NAME=other");
    struct Case {
        QELENV* environment;
        const char* statement; // stored first, when not null
        const char* want;
    } const kCases[] = {
        {&environment, nullptr, "value"},    {&environment, nullptr, "value"},
        {&environment, "NAME=new", "new"},   {&other, nullptr, "other"},
        {&environment, nullptr, "new"},      {&environment, "name=lower", "lower"},
        {&environment, "NOSUCH=x", "lower"}, {&environment, "NAME=", ""},
    };
    for (const Case& c : kCases) {
        if (c.statement != nullptr)
            c.environment->put(c.statement);
        std::string out;
        c.environment->expandRef(out, "(NAME)", cache);
        cache.release();
        EXPECT_EQ(out, c.want) << (c.statement != nullptr ? c.statement : "");
    }
    std::string out;
    environment.expandRef(out, "NOSUCH", cache);
    EXPECT_EQ(out, "x");
    cache.release();
}

// Sets a variable when it is called: the references after it read the new value, and nothing is
// held while it runs (a store would wait for ever on the pass's own reader lock).
class SettingFunc : public SubstFunc {
public:
    SettingFunc(SubstFuncList* list, QELENV& environment)
        : SubstFunc(list), m_environment(environment) {}

    SubstResult Substitute(void*, const char* text, int* consumed) override {
        *consumed = 0;
        if (std::strncmp(text, "(set ", 5) != 0)
            return SubstResult::declined();
        const char* close = std::strchr(text, ')');
        m_environment.put(std::string(text + 5, close).c_str());
        *consumed = static_cast<int>(close - text + 1);
        return SubstResult::removed();
    }
    const char* name() const override { return "set"; }

private:
    QELENV& m_environment;
};

TEST(EnvReadCacheList, APassReadsTheValuesAFunctionSet) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    QELENV& environment = session->GetEnvironment();
    SubstFuncList list{session.p, true};
    std::unique_ptr<SubstFunc> func = std::make_unique<SettingFunc>(&list, environment);
    ASSERT_EQ(list.add(func), 0);
    environment.put("A=1");
    struct Case {
        const char* text;
        const char* want;
    } const kCases[] = {
        {"$A $(A) #(set A=2)$A $(A)", "1 1 2 2"},
        {"$A#(set A=3)$A#(set B=4)$B$A", "2343"},
        {"$(A)$(B)", "34"},
        {"#(set A=5)$A", "5"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(list.Substitute(nullptr, c.text).value_or("(none)"), c.want) << c.text;
    // After the pass nothing is held: a store on this thread goes through.
    environment.put("A=6");
    EXPECT_EQ(list.Substitute(nullptr, "$A").value_or("(none)"), "6");
}

} // namespace
