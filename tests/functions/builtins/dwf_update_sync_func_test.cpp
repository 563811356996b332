// "___DWFUpdateSync": the argument's number without a container, the container named by the
// record's document type, and the semaphore step beside the container with "CreateDWF" called
// through the object model.
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "functions/builtins/dwf_update_sync_func.h"
#include "functions/framework/framework_support.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"
#include "session/login_on_database.h"
#include "support/folder_double.h"
#include "support/record_double.h"
#include "support/temp_dir.h"
#include "support/unrecorded_config.h"
#include "types/object_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using frameworktest::ProbeFunc;

// Each test starts with a logged-in session, a context on a record of document type "DWG", and a
// probe in place of "CreateDWF". The configuration names no container for that type until a test
// adds one.
class DwfUpdateSyncTest : public logintest::LoginOnDatabase {
protected:
    void SetUp() override {
        LoginOnDatabase::SetUp();
        m_session = Session(m_made.ini_file);
        ASSERT_EQ(Login(*m_session, m_made.demo_user, m_made.demo_password), S_OK);
        m_record.emplace(m_folder, "DWG", "QEL.DOC");
        m_context.setCU(m_session.p);
        m_context.setIRecordBuffer(&*m_record);
        m_createDwf = &frameworktest::AddProbe(*m_session->GetInternalFunctions(), "CreateDWF", 0);
        // What the semaphore holds while "CreateDWF" runs.
        m_createDwf->body = [this](ProbeFunc&, VTL_DB_WD*, const char*, const char*) {
            m_heldContent = fs::exists(m_semaphore) ? testsupport::ReadFile(m_semaphore) : "(none)";
            return 42;
        };
    }

    CComPtr<CVANTRELUser> m_session;
    testsupport::FolderDouble m_folder{"DOCS", "QEL.DOC", true};
    std::optional<testsupport::RecordDouble> m_record;
    // The context is pointed at the session and the record, so it is declared after both and
    // destroyed before them.
    VTL_DB_WD m_context;
    // Not owned here: the probe sits in the session's function table and is usable only as long as
    // the session.
    ProbeFunc* m_createDwf = nullptr;
    std::string m_semaphore;
    std::string m_heldContent;
};

TEST_F(DwfUpdateSyncTest, TheSemaphoreBesideTheContainerGuardsCreateDwf) {
    struct Case {
        const char* container;
        const char* semaphore;
        bool heldElsewhere; // another process holds the semaphore
        int want;
    };
    // The semaphore's name replaces the extension of the last path part with ".semdwf", or appends
    // it when there is none; the dot in "v1.2/part" belongs to the folder and is left alone. The
    // test makes no folder for the free cases, so the tested function has to cope with "store/a/b"
    // not being there.
    const Case kCases[] = {
        {"store/a/b/part.dwg", "store/a/b/part.semdwf", false, 42},
        {"plain", "plain.semdwf", false, 42},
        {"v1.2/part", "v1.2/part.semdwf", false, 42},
        {"held/part.dwg", "held/part.semdwf", true, 5},
    };
    for (const Case& c : kCases) {
        m_semaphore = c.semaphore;
        m_heldContent.clear();
        m_createDwf->seen.clear();
        // A file that already exists stands for a semaphore held by someone else, and its content
        // "bob" lets the check below notice if it was overwritten.
        if (c.heldElsewhere) {
            fs::create_directories(fs::path(c.semaphore).parent_path());
            testsupport::WriteFile(c.semaphore, "bob");
        }
        // The last argument, 5, is the value to return when "CreateDWF" is not called, which is
        // what the held case expects.
        EXPECT_EQ(builtins::CreateDwfUnderSemaphore(*m_session, &m_context, c.container, 5), c.want)
            << c.container;
        if (c.want == 42) {
            // This has to stop the test on failure, since the next lines read the first entry.
            ASSERT_EQ(m_createDwf->seen.size(), 1u) << c.container;
            EXPECT_EQ(m_createDwf->seen[0].argument, "\"" + std::string(c.container) + "\"");
            EXPECT_EQ(m_createDwf->seen[0].text, "(null)") << "an empty text";
            EXPECT_EQ(m_heldContent, "demo") << "the session's USERID: " << c.container;
            EXPECT_FALSE(fs::exists(c.semaphore)) << "released: " << c.container;
        } else {
            EXPECT_TRUE(m_createDwf->seen.empty()) << c.container;
            EXPECT_EQ(testsupport::ReadFile(c.semaphore), "bob") << "left to its holder";
        }
    }
}

// The container's path is data: "CreateDWF" reads its argument as one word which, substituted,
// is the path as named, and nothing in it runs. A path that cannot be one word is not handed over.
TEST_F(DwfUpdateSyncTest, TheContainersPathReachesCreateDwfAsNamed) {
    // Each path carries characters that mean something to the command reader or to the
    // substitution: calls in "#(", "$(" and "@(", a ';', blanks, double quotes, or a single quote
    // with a backslash.
    const char* const kPaths[] = {
        "store/inj #(Call ___ErrLog injected) $(USERID).dwg",
        "store/@(\\n) a; b.dwg",
        "store/say \"hi\".dwg",
        "store/it's \\back.dwg",
    };
    for (const char* path : kPaths) {
        SCOPED_TRACE(path);
        m_semaphore.clear();
        m_createDwf->seen.clear();
        EXPECT_EQ(builtins::CreateDwfUnderSemaphore(*m_session, &m_context, path, 5), 42);
        ASSERT_EQ(m_createDwf->seen.size(), 1u);
        // getnextarg takes a pointer to changeable text and moves it, so it works on a copy and
        // the recorded argument stays whole for the message.
        std::string argument = m_createDwf->seen[0].argument;
        char* cursor = argument.data();
        const char* word = getnextarg(&cursor);
        ASSERT_NE(word, nullptr);
        // The cursor is null once no text is left, so this proves that the first word was the
        // entire argument.
        EXPECT_EQ(cursor, nullptr) << "one word: " << m_createDwf->seen[0].argument;
        char* substituted =
            heap_text_failure_as_none(m_session->SubstituteFunctions(&m_context, word));
        EXPECT_STREQ(substituted, path);
        mem_free(substituted);
    }
    m_createDwf->seen.clear();
    // A word can be enclosed in one kind of quote only if it does not contain that kind. This path
    // has both, so the fallback 5 comes back, "CreateDWF" is not called, and the log gives the
    // reason.
    EXPECT_EQ(builtins::CreateDwfUnderSemaphore(*m_session, &m_context, "both \" and '.dwg", 5), 5);
    EXPECT_TRUE(m_createDwf->seen.empty());
    // The log need not exist, and then counts as empty. Had the call inside the first path been
    // run, ___ErrLog would have left the word "injected" in it.
    const std::string log = fs::exists("errlog.err") ? testsupport::ReadFile("errlog.err") : "";
    EXPECT_EQ(log.find("injected"), std::string::npos) << log;
    EXPECT_NE(log.find("both kinds of quote"), std::string::npos) << log;
}

TEST_F(DwfUpdateSyncTest, WithoutAContainerTheArgumentsNumberComesBack) {
    struct Case {
        const char* argument;
        int want;
    };
    // The leading number is taken with its sign and blanks skipped, so "7x" is 7; a text without
    // digits and a null argument both give 0.
    const Case kCases[] = {{"5", 5},   {" 12 ", 12}, {"-3", -3},  {"7x", 7},
                           {"abc", 0}, {"", 0},      {nullptr, 0}};
    VTL_DB_WD withoutRecord;
    for (const Case& c : kCases) {
        // Three ways to have no container: no context, a context without a record, and a record
        // whose type names none. The cast is needed because a bare nullptr has another type than
        // the two pointers, and the list could not be deduced.
        for (VTL_DB_WD* context : {static_cast<VTL_DB_WD*>(nullptr), &withoutRecord, &m_context}) {
            EXPECT_EQ(
                m_session->CallInternalFunction(context, "___DWFUpdateSync", c.argument, nullptr),
                c.want)
                << (c.argument ? c.argument : "(null)");
        }
    }
    // The record's document type names no container: no semaphore, no "CreateDWF".
    EXPECT_TRUE(m_createDwf->seen.empty());
    // Searches the whole test folder, since a semaphore made by mistake could be beside any path.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator("."))
        EXPECT_NE(entry.path().extension(), ".semdwf") << entry.path();
}

TEST_F(DwfUpdateSyncTest, TheRecordsDocumentTypeNamesTheContainer) {
    // The record's document type "DWG", with its container, in the session's configuration.
    ASSERT_TRUE(testsupport::Unrecorded(*m_session, [](Configuration& configuration) {
        return testsupport::SetComponentAttributes(configuration, "/QEL:vuv", "DocumentTypes/DWG",
                                                   {{"ContainerAutoDWF", "store/auto.dwg"}}) &&
               testsupport::SetComponentAttributes(configuration, "/QEL:vuv",
                                                   "DocumentTypesStructure/Dwf", {{"1", "DWG"}});
    }));
    // The object model is replaced after the attributes are set, so that nothing the earlier one
    // may have read before them is used. The new one attaches itself to the session passed to its
    // constructor, which is why the pointer is not kept.
    delete m_session->GetObjectModel();
    new CObjectModel(m_session.p); // the session owns it
    m_semaphore = "store/auto.semdwf";

    // The container now exists, so the argument's 5 is only the fallback and the 42 of "CreateDWF"
    // comes back instead.
    EXPECT_EQ(m_session->CallInternalFunction(&m_context, "___DWFUpdateSync", "5", nullptr), 42);
    ASSERT_EQ(m_createDwf->seen.size(), 1u);
    EXPECT_EQ(m_createDwf->seen[0].argument, "\"store/auto.dwg\"");
    EXPECT_EQ(m_heldContent, "demo");
}

} // namespace
