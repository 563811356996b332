#include "base/utex_dic.h"

#include "base/heap_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

const char* const kJobs = "; jobs texts\r\n"
                          "500 Job started\r\n"
                          "12\tword\n"
                          "13  two blanks\n"
                          "14\n"
                          "\n\n"
                          "1234 long number\f"
                          " 7 a blank first makes a comment\r"
                          "500 a second 500\r\n"
                          "5 five\n"
                          "0";

std::string Text(const char* text) {
    return text ? text : "(null)";
}

std::string Expanded(UtexRef& ref, const char* text) {
    char* expanded = ref.Expand(text);
    const std::string result = Text(expanded);
    mem_free(expanded);
    return result;
}

// dict/ holds jobs.tex; PATH leads nowhere, so that no file outside the test is found.
class UtexDicTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("PATH", "", 1);
        fs::create_directory("dict");
        WriteFile("dict/jobs.tex", kJobs);
    }
};

TEST_F(UtexDicTest, LooksUpEntriesByGroupAndNumber) {
    UtexRef ref;
    ref.Open("dict");
    struct Case {
        const char* id;
        const char* want;
    };
    const Case kCases[] = {
        {"JOBS500", "Job started"},
        {"jobs500", "Job started"}, // first of two 500s
        {"JoBs500 trailing", "Job started"},
        {"JOBS0500", "(null)"}, // entry 50: three digits are read
        {"JOBS012", "word"},
        {"JOBS13", " two blanks"},
        {"JOBS14", ""},
        {"JOBS123", "long number"},
        {"JOBS7", "(null)"},
        {"JOBS005", "five"},
        {"JOBS5", "five"},
        {"JOBS", ""}, // no digits: entry 0
        {"JOBS999", "(null)"},
        {"", "(null)"},
        {"  ", "(null)"},
        {nullptr, "(null)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id ? c.id : "(null)");
        EXPECT_EQ(Text(ref.GetText(c.id)), c.want);
    }
}

TEST_F(UtexDicTest, MissingGroupAnswersOnceWithTheNotFoundEntry) {
    UtexRef ref;
    ref.Open("dict");
    EXPECT_EQ(Text(ref.GetText("ABCD001")), "?Txabcd001 file not found");
    EXPECT_EQ(Text(ref.GetText("ABCD002")), "(null)");
    // The group counts as loaded: a file that turns up later is not read.
    WriteFile("dict/abcd.tex", "1 now here\n");
    EXPECT_EQ(Text(ref.GetText("abcd1")), "?Txabcd001 file not found");

    // An empty file loads nothing, so the next lookup searches again.
    WriteFile("dict/empt.tex", "");
    EXPECT_EQ(Text(ref.GetText("EMPT001")), "(null)");
    WriteFile("dict/empt.tex", "1 filled\n");
    EXPECT_EQ(Text(ref.GetText("EMPT001")), "filled");

    // A group that would lead the file name into another directory is never read.
    WriteFile("x.tex", "1 outside\n");
    EXPECT_EQ(Text(ref.GetText("../x001")), "?Tx../x001 file not found");
}

TEST_F(UtexDicTest, ExpandReplacesKnownIds) {
    UtexRef ref;
    ref.Open("dict");
    struct Case {
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        {"Status: #TxJOBS500.", "Status: Job started."},
        {"#TxJOBS5001", "Job started1"},
        {"#TxJOBS012#TxJOBS13", "word two blanks"},
        {"a # b ## #T #tx", "a # b ## #T #tx"},
        {"#TxJOBS999 stays", "#TxJOBS999 stays"},
        {"#TxWXYZ009 stays", "#TxWXYZ009 stays"},
        {"#TxWXYZ001", "?Txwxyz001 file not found"},
        {"#TxJOBS14|", "|"},
        {"#Tx", "#Tx"},
        {"#TxJO", "#TxJO"},
        {"", "(null)"},
        {nullptr, "(null)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(Expanded(ref, c.text), c.want);
    }
}

TEST_F(UtexDicTest, DictionariesAreSharedByExactPathList) {
    fs::create_directory("other");
    WriteFile("other/jobs.tex", "500 Auftrag gestartet\n");
    UtexRef first;
    UtexRef second;
    UtexRef third;
    UtexRef fourth;
    first.Open("dict");
    second.Open("dict");
    third.Open("DICT");
    fourth.Open("other");
    const char* a = first.GetText("JOBS500");
    EXPECT_EQ(second.GetText("JOBS500"), a); // the same loaded file
    EXPECT_NE(third.GetText("JOBS500"), a);  // a list differing in case is another dictionary
    EXPECT_EQ(Text(fourth.GetText("JOBS500")), "Auftrag gestartet");
    fourth.Open("dict"); // rebinding
    EXPECT_EQ(fourth.GetText("JOBS500"), a);
}

TEST_F(UtexDicTest, BoundReferenceHasNoFallBackToTheDefault) {
    WriteFile("dflt.tex", "1 from the current directory\n");
    UtexRef unbound;
    EXPECT_EQ(Text(unbound.GetText("DFLT001")), "from the current directory");
    EXPECT_EQ(Text(utex_default_text("DFLT001")), "from the current directory");
    fs::remove("dflt.tex");
    EXPECT_EQ(Text(unbound.GetText("DFLT001")), "from the current directory"); // stays loaded

    UtexRef bound;
    bound.Open("dict");
    EXPECT_EQ(Text(bound.GetText("DFLT001")), "?Txdflt001 file not found");
    char* expanded = utex_default_expand("#TxDFLT001!");
    EXPECT_STREQ(expanded, "from the current directory!");
    mem_free(expanded);
}

TEST_F(UtexDicTest, FilesAreReadAnewAfterTheLastRelease) {
    {
        UtexRef ref;
        ref.Open("dict");
        EXPECT_EQ(Text(ref.GetText("JOBS500")), "Job started");
        WriteFile("dict/jobs.tex", "500 Job finished\n");
        UtexRef other;
        other.Open("dict");
        EXPECT_EQ(Text(other.GetText("JOBS500")), "Job started"); // loaded once
    }
    UtexRef ref;
    ref.Open("dict");
    EXPECT_EQ(Text(ref.GetText("JOBS500")), "Job finished");
}

TEST_F(UtexDicTest, DumpWritesEveryDictionary) {
    UtexRef ref;
    ref.Open("dict");
    ref.GetText("JOBS500");
    ref.GetText("JOBS500");
    ref.GetText("ABCD001");
    utex_dump(nullptr, 1);
    const std::string dump = ReadFile("tex_log.tmp");
    const std::string body = "  refcounter = 1\n"
                             "dict\n"
                             "abcd.tex   (1)\n"
                             "(1)\t001 ?Txabcd001 file not found\n" +
                             std::string(45, '#') +
                             "\n\n"
                             "jobs.tex   (2)\n"
                             "(2)\t500 Job started\n"
                             "(0)\t012 word\n"
                             "(0)\t013  two blanks\n"
                             "(0)\t014 \n"
                             "(0)\t123 long number\n"
                             "(0)\t500 a second 500\n"
                             "(0)\t005 five\n"
                             "(0)\t000 \n" +
                             std::string(45, '#') + "\n\n\n  " + std::string(28, '-');
    ASSERT_GE(dump.size(), 24u);
    EXPECT_EQ(dump.substr(24), body);

    std::FILE* f = std::tmpfile();
    utex_dump(f, 0);
    std::string brief(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    brief.resize(std::fread(brief.data(), 1, brief.size(), f));
    std::fclose(f);
    EXPECT_EQ(brief.substr(24), "  refcounter = 1\ndict\nabcd.tex   (1)\njobs.tex   (2)\n\n  " +
                                    std::string(28, '-'));
}

TEST_F(UtexDicTest, HitCountersCountEveryThread) {
    UtexRef ref;
    ref.Open("dict");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
                EXPECT_STREQ(ref.GetText("JOBS012"), "word");
        });
    }
    for (std::thread& t : threads)
        t.join();
    std::FILE* f = std::tmpfile();
    utex_dump(f, 1);
    std::string dump(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    dump.resize(std::fread(dump.data(), 1, dump.size(), f));
    std::fclose(f);
    EXPECT_NE(dump.find("jobs.tex   (8000)"), std::string::npos) << dump;
    EXPECT_NE(dump.find("(8000)\t012 word"), std::string::npos);
}

// References come and go on several threads, so the shared dictionaries are deleted and read
// again while others look texts up; a text in use is never freed under its reader.
TEST_F(UtexDicTest, ReferencesComeAndGoWhileOthersRead) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 300; ++i) {
                UtexRef ref;
                ref.Open(i % 2 ? "dict" : "./dict");
                const char* text = ref.GetText("JOBS500");
                char* expanded = ref.Expand("<#TxJOBS500>");
                std::this_thread::yield();
                EXPECT_STREQ(text, "Job started");
                EXPECT_STREQ(expanded, "<Job started>");
                mem_free(expanded);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
}

} // namespace
