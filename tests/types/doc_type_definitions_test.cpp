// The document-type definitions over document types of the session's configuration and
// documents of the demo table: the key names, the identifiers and the file search, the edge
// cases of the builders and the forms, ill-formed forms, and the copies to and from an export
// tree with the record data that would leave it.
#include "types/doc_type_definitions.h"

#include "support/log_lines.h"
#include "support/temp_dir.h"
#include "types/doc_type_records.h"
#include "types/doc_type_support.h"
#include "types/module_config_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using modconfig::kDocumentTypes;
using modconfig::kDocumentTypesStructure;
using testsupport::LogMessages;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Every file below the folder, with "/" between the parts.
std::vector<std::string> FilesBelow(const std::string& folder) {
    // A missing folder gives an empty list, because recursive_directory_iterator would throw on
    // it. A test can therefore compare a tree that was never made with an empty list.
    std::vector<std::string> files;
    if (!fs::exists(folder))
        return files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.push_back(entry.path().generic_string());
    }
    // Directory iteration has no fixed order, so the list is sorted. The tests compare it whole
    // against literal lists, which must be in sorted order too.
    std::sort(files.begin(), files.end());
    return files;
}

// Makes the parent folders first, so a test can name a deep path in one call. Existing folders are
// no error for create_directories. The callers pass paths with at least one folder part, so
// parent_path is not empty.
void WriteDocument(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    WriteFile(path, text);
}

// Each test starts from the same set of document types, adds its own records with Document, and
// asks m_dty about them. The paths are relative, so the files a test writes are the ones the
// definitions look for when both use the same working directory.
class DocTypeDefinitions : public modconfig::ModuleConfigTest {
protected:
    // The order matters: the base SetUp comes first, then the types and structures are added, and
    // Rebuild comes last because the definitions are taken from what it returns. A type added
    // after Rebuild is not covered by this sequence.
    void SetUp() override {
        ModuleConfigTest::SetUp();
        // DT_EDGE: paths of the files the loops look at; DT_LINK below it links file 0 through
        // TITLE; DT_COPY: a plain type for the copies, file 1's extension from the field OWNER.
        AddType(kDocumentTypes, "DT_EDGE",
                {{"Info", "Edge cases"},
                 {"Path0", "edge\\p0"},
                 {"Ext0", "txt"},
                 {"Path1", "edge/p1"},
                 {"Ext1", "txt"},
                 {"Path6", "edge\\p6"},
                 {"Ext6", "txt"},
                 {"Path7", "edge\\p7"},
                 {"Ext7", "txt"},
                 {"Path9", "edge\\p9"},
                 {"Ext9", "txt"},
                 {"Sel", "yes"}});
        // DT_SELF: symbols that refer to themselves.
        AddType(kDocumentTypes, "DT_SELF",
                {{"Path2", "x#(PATH2)"},
                 {"Path3", "#(PATH4)"},
                 {"Path4", "plain4"},
                 {"Key", "a#(DTY:Key)b"},
                 {"IdSelf", "i#(DTYID DT_SELF:Path4)"},
                 {"PathFld5", "TITLE"},
                 {"NewPath5", "n#(NEWPATH5)"}});
        // Has no paths of its own. The structure "Edge" puts it below DT_EDGE, and lookups go up
        // to that parent: file 1 of DT_LINK is expected as edge\p1\doc.txt.
        AddType(kDocumentTypes, "DT_LINK", {{"LINKFLD", "TITLE"}});
        // File 1 has both ExtFld1 and Ext1. With OWNER NULL the extension falls back to "pdf", and
        // with OWNER 'a/b' it becomes "a/b", which the refusal test relies on.
        AddType(kDocumentTypes, "DT_COPY",
                {{"Path0", "tree\\store\\p0"},
                 {"Ext0", "txt"},
                 {"Path1", "tree\\store\\p1"},
                 {"ExtFld1", "OWNER"},
                 {"Ext1", "pdf"}});
        AddType(kDocumentTypes, "*", {{"Key", "star key"}});
        // The first value of each pair is the level, so DT_LINK at level 2 becomes a child of
        // DT_EDGE at level 1.
        AddStructure(kDocumentTypesStructure, "Edge", {{"1", "DT_EDGE"}, {"2", "DT_LINK"}});
        AddStructure(kDocumentTypesStructure, "Copy", {{"1", "DT_COPY"}});
        AddStructure(kDocumentTypesStructure, "Self", {{"1", "DT_SELF"}});
        AddStructure(kDocumentTypesStructure, "Star", {{"1", "*"}});
        m_dty = Rebuild()->GetDty();
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to
        // dereference a null m_dty.
        ASSERT_NE(m_dty, nullptr);
    }

    // Writes the document (values as SQL texts) and returns a context on it.
    VTL_DB_WD* Document(int key, const char* fileType, const char* fileName,
                        const char* title = "NULL", const char* owner = "NULL") {
        // The values are pasted in as they are, so a string must bring its own single quotes
        // ("'doc'") while NULL stays bare. That is how a test tells a NULL field from a blank one
        // ("' '").
        Run("INSERT INTO DEMO_DOCUMENT (QELKEY, FILE_TYPE, FILE_NAME, TITLE, OWNER) VALUES (" +
            std::to_string(key) + ", " + fileType + ", " + fileName + ", " + title + ", " + owner +
            ")");
        // The map owns the context. The returned raw pointer stays valid while other keys are
        // added, but calling Document again with the same key would destroy the context behind the
        // earlier pointer.
        std::unique_ptr<VTL_DB_WD>& context = m_contexts[key];
        context = doctypetest::DocumentContext(*m_session, key);
        // EXPECT is needed here: the ASSERT macros return without a value and do not compile in a
        // function that returns a pointer.
        EXPECT_NE(context->getIRecordBuffer(), nullptr) << key;
        return context.get();
    }
    // Turns "not a form" (no value) into the text "(null)", which keeps it apart from a form that
    // gives an empty string. The consumed length is dropped, so tests that care about it call
    // Substitute themselves.
    std::string Form(VTL_DB_WD* context, const char* text) {
        int consumed = 0;
        return m_dty->Substitute(context, text, &consumed).value_or("(null)");
    }

    CDTY_VTL* m_dty = nullptr;
    std::map<int, std::unique_ptr<VTL_DB_WD>> m_contexts;
};

// A plain TEST, since the functions called here are free functions that take no session, record or
// definitions.
TEST(DocTypeSupport, KeyNamesIdentifiersAndTheFileSearch) {
    struct KeyCase {
        int n;
        const char* want;
    };
    // The number is taken modulo 1000 and negative numbers count as 0: 1003 gives 3, 2147483647
    // gives 647 and -1 gives 0. The key name thus has at most three digits.
    for (const KeyCase& c :
         {KeyCase{3, "Path3"}, KeyCase{0, "Path0"}, KeyCase{999, "Path999"}, KeyCase{1000, "Path0"},
          KeyCase{1003, "Path3"}, KeyCase{-1, "Path0"}, KeyCase{2147483647, "Path647"}})
        EXPECT_EQ(dty_keyname("Path", c.n), c.want) << c.n;

    struct IdCase {
        const char* text;
        const char* id;
        const char* rest;
    };
    // An identifier ends before a colon, a blank or a closing parenthesis that lies outside its
    // own parentheses. In "a(b c)d e" the first blank is inside a pair and is kept, while the
    // second ends the identifier. An unclosed parenthesis runs to the end of the text.
    const IdCase kIds[] = {
        {"FILE_TYPE:Path0)", "FILE_TYPE", ":Path0)"},
        {"#(FILE_TYPE):Path0", "#(FILE_TYPE)", ":Path0"},
        {"a(b c)d e", "a(b c)d", " e"},
        {"Key)", "Key", ")"},
        {"(open", "(open", ""},
        {"", "", ""},
        {":x", "", ":x"},
    };
    for (const IdCase& c : kIds) {
        std::string id;
        const char* rest = dty_parse_id(c.text, id);
        EXPECT_EQ(id, c.id) << c.text;
        EXPECT_STREQ(rest, c.rest) << c.text;
    }

    WriteDocument("files/two/doc.txt", "x");
    // The first directory exists but is empty, so the search has to go on to the second one. The
    // answer comes back with backslashes although the directories were given with slashes.
    fs::create_directories("files/one");
    EXPECT_EQ(dty_findfile("doc.txt", "files/one", "files/two").value_or("-"),
              "files\\two\\doc.txt");
    EXPECT_EQ(dty_findfile("elsewhere\\doc.txt", nullptr, " files/two ").value_or("-"),
              "files\\two\\doc.txt")
        << "the file-name part in the trimmed directory";
    EXPECT_FALSE(dty_findfile("doc.pdf", "files/one", "files/two"));
    EXPECT_FALSE(dty_findfile("", "files/one", "files/two")) << "the directory is no file";
    // Nothing follows the last backslash, so the file-name part is empty, as in the case above.
    EXPECT_FALSE(dty_findfile("dir\\", "files/one", "files/two"));
}

// Runs a table of calls in order, and the order counts: the collecting case near the end reads the
// files of edge/p0 and edge/p7 after the "*" copy has had its chance to change them.
TEST_F(DocTypeDefinitions, TheEdgeCases) {
    VTL_DB_WD* edge = Document(1, "'DT_EDGE'", "'doc'");
    VTL_DB_WD* blankType = Document(2, "NULL", "'blank'");
    VTL_DB_WD* linked = Document(3, "'DT_LINK'", "'doc'", "'linked\\file.txt'");
    // DT_SELF fields refer to themselves. A refused inner marker becomes empty and the text around
    // it stays: "x#(PATH2)" gives "x" and then the path's trailing backslash, and "a#(DTY:Key)b"
    // gives "ab".
    VTL_DB_WD* self = Document(6, "'DT_SELF'", "'doc'");
    WriteDocument("edge/p0/doc.txt", "0");
    WriteDocument("edge/p7/doc.txt", "7");
    // File 9 exists on disk and has a Path9, yet it must not be collected. That makes the expected
    // count of 2 show where the loop stops rather than which files are there.
    WriteDocument("edge/p9/doc.txt", "9");

    struct Case {
        const char* what;
        // A function rather than a ready value, so that the call runs inside the loop between the
        // two readings of the log. A value computed while the table is built would have logged too
        // early.
        std::function<std::string()> got;
        const char* want;
        const char* logged; // a part of one 4717 message the case writes; null for none
    };
    const Case kCases[] = {
        {"Path1000 is Path0", [&] { return std::string(m_dty->GetPathN("DT_EDGE", 1000)); },
         "edge\\p0", nullptr},
        {"Path-1 is Path0", [&] { return std::string(m_dty->GetPathN("DT_EDGE", -1)); }, "edge\\p0",
         nullptr},
        {"PATH01 gives slashes", [&] { return Form(edge, "(PATH01)"); }, "edge/p1/", nullptr},
        {"PATH1 gives backslashes and a trailing one", [&] { return Form(edge, "(PATH1)"); },
         "edge\\p1\\", nullptr},
        {"a Path<n> holding markers is refused inside itself", [&] { return Form(self, "PATH2"); },
         "x\\", "recursion in \"PATHn\" definition"},
        {"a Path<n> without markers is used inside another", [&] { return Form(self, "(PATH3)"); },
         "plain4\\", nullptr},
        {"a blank FILE_TYPE counts as \"*\"",
         [&] { return dty_getfiletype(blankType) + " " + Form(blankType, "(DTY:Key)"); },
         "* star key", nullptr},
        {"IsLinked of document 1 is 0",
         [&] {
             // DT_LINK names a link field for file 0 and none for file 1, so the two answers join
             // to "10".
             return std::to_string(m_dty->IsLinked(linked, "DT_LINK", 0)) +
                    std::to_string(m_dty->IsLinked(linked, "DT_LINK", 1));
         },
         "10", nullptr},
        {"CopyDocFilesFromDir with \"*\" copies nothing",
         [&] {
             // A folder really named "*" holds a file that a copy would find if "*" were handled
             // like an ordinary type. The expected "0 0" is the result code 0 followed by the
             // unchanged content "0" of edge/p0/doc.txt.
             WriteDocument("export/*/0/doc.txt", "imported");
             const int result = m_dty->CopyDocFilesFromDir(edge, "*", "export", "", "");
             return std::to_string(result) + " " + ReadFile("edge/p0/doc.txt");
         },
         "0 0", nullptr},
        {"with Path6 and Path7 the loops handle files 0 to 7",
         [&] {
             std::vector<std::string> files;
             std::string got =
                 std::to_string(m_dty->CollectDocFiles(edge, "DT_EDGE", false, files));
             for (const std::string& file : files)
                 got += " " + file;
             return got;
         },
         "2 edge\\p0\\doc.txt edge\\p7\\doc.txt", nullptr},
        {"#(DTY:Key) is refused on the second level", [&] { return Form(self, "(DTY:Key)"); }, "ab",
         "\"Key\": recursive definition!"},
        {"a DTYID form inside another is refused",
         [&] { return Form(edge, "(DTYID DT_SELF:IdSelf)"); }, "i",
         "\"DT_SELF\": recursive Id definition!"},
        {"NewPath<n> is refused inside itself", [&] { return Form(self, "(NEWPATH5)"); }, "n\\",
         "NEWPATHn: recursive definition!"},
        {"#(\\t) gives a tab", [&] { return Form(edge, "(\\t)"); }, "\t", nullptr},
    };
    for (const Case& c : kCases) {
        // The log grows through the whole test, so the messages of one case are those after the
        // count taken here. Taking it after the call would hide what the case wrote.
        const std::size_t before = LogMessages(4717).size();
        EXPECT_EQ(c.got(), c.want) << c.what;
        const std::vector<std::string> messages = LogMessages(4717);
        const std::vector<std::string> written(messages.begin() + before, messages.end());
        if (c.logged == nullptr) {
            // The streamed text is evaluated only when the expectation fails, that is when there
            // is at least one message, so front() is not called on an empty vector.
            EXPECT_TRUE(written.empty()) << c.what << ": " << written.front();
        } else {
            // ASSERT guards the written[0] below. It leaves the whole test, so the later cases do
            // not run after a wrong number of messages.
            ASSERT_EQ(written.size(), 1u) << c.what;
            EXPECT_NE(written[0].find(c.logged), std::string::npos) << c.what << ": " << written[0];
        }
    }
}

// Checks the text a form gives and also how many characters it covers, which tells a caller where
// to go on: "PATH01xyz" covers 6 and leaves "xyz", and "(PATHFLD0)(EXTFLD1)" covers the first
// form's 10.
TEST_F(DocTypeDefinitions, FormsAndTheCharactersTheyCover) {
    VTL_DB_WD* edge = Document(1, "'DT_EDGE'", "'doc'");
    // 300 characters exceed the limit of 255 named in the two messages. The long strings are
    // locals because the table keeps their c_str() pointers, so they must outlive the loop.
    const std::string longName(300, 'N');
    const std::string longValue(300, 'v');
    const std::string tooLongName = "(DTYDocTypes " + longName + ")";
    const std::string tooLongValue = "(DTYSelection Sel = " + longValue + ")";
    struct Case {
        const char* text;
        VTL_DB_WD* context;
        const char* want;   // null: not a form
        int consumed;       // -1: the whole text
        const char* logged; // a part of one 4717 message; null for none
    };
    // An empty result and no result differ. "(PATH99999999999999)" is recognised, gives "" and
    // covers all 20 characters, while "(NOSUCH)" is no form and covers 0. A null context still
    // leaves "(PATH0)" a form, with an empty result and 7 characters. For a character code two hex
    // digits are needed: "(\x41)" gives "A" and "(\x4)" gives "".
    const Case kCases[] = {
        {"(PATH0:/) rest", edge, "edge/p0/", 9, nullptr},
        {"PATH01xyz", edge, "edge/p1/", 6, nullptr},
        {"DTY:Path0 rest", edge, "edge\\p0", 9, nullptr},
        {"(DTYID DT_COPY:Ext1)", edge, "pdf", 20, nullptr},
        {"(DTYID #(FILE_TYPE) Path1 : B)", edge, "EDGE/P1", -1, nullptr},
        {"(dty : Path0)", edge, "edge\\p0", 13, nullptr},
        {"(EXT0)", edge, "txt", 6, nullptr},
        {"(PATHFLD0)(EXTFLD1)", edge, "", 10, nullptr},
        {"(XXFO)", edge, "Edge cases", 6, nullptr},
        {"(LINKFLD)", edge, "", 9, nullptr},
        {"(PATH0)", nullptr, "", 7, nullptr},
        {"(DTYDocTypes:)", edge, "DT_EDGE", 14, nullptr},
        {"(DTYSelection:Sel = yes)", edge, "DT_EDGE|yes\n", 24, nullptr},
        {"(DTYSelection:Sel = no)", edge, "", 23, nullptr},
        {"(Appl Info)", edge, "Edge cases", 11, nullptr},
        {"(Appl:Info)", edge, "Edge cases", 11, nullptr},
        {"(Appl NoSuchProperty)", edge, "", 21, nullptr},
        {"Appl:Info", edge, nullptr, 0, nullptr},
        {"(\\x41)", edge, "A", 6, nullptr},
        {"(\\x4)", edge, "", 5, nullptr},
        {"(\\x)", edge, "", 4, nullptr},
        {"(\\xZZ)", edge, "", 6, nullptr},
        {"(\\x00)", edge, "", 6, nullptr},
        {"(\\q)", edge, "", 4, nullptr},
        {"(PATH99999999999999)", edge, "", 20, nullptr},
        {"(backup1path0)", edge, "", 14, nullptr},
        {"(BACKUP1NAME0)", edge, "", 14, nullptr},
        {"(backupXpath0)", edge, nullptr, 0, nullptr},
        {"(DTY:Key", edge, nullptr, 0, nullptr},
        {"(DTYID (x:Path0)", edge, nullptr, 0, nullptr},
        {"(DTYID ::Path0)", edge, "", -1, "empty id: "},
        {"(DTY: )", edge, "", 7, "unknown: "},
        {"DTYID:(abc", edge, "", 10, "unknown: "},
        {"(DTYSUPER:x)", edge, "", 12, "#(DTYSuper) no longer supported in "},
        {"(DTYGetValidAppl x)", edge, "", 19, "#(DTYGetValidAppl) no longer supported in "},
        {"(DTYGetValidAppl:x)", edge, nullptr, 0, nullptr},
        {"(DTY)", edge, nullptr, 0, nullptr},
        {"(NOSUCH)", edge, nullptr, 0, nullptr},
        {"()", edge, nullptr, 0, nullptr},
        {"(", edge, nullptr, 0, nullptr},
        {"", edge, nullptr, 0, nullptr},
        {tooLongName.c_str(), edge, "", -1, "name too long, truncated to 255 characters"},
        {tooLongValue.c_str(), edge, "", -1, "value too long, truncated to 255 characters"},
    };
    for (const Case& c : kCases) {
        const std::size_t before = LogMessages(4717).size();
        // Starts at -1, a value no row expects, so a call that leaves the count untouched fails
        // even where 0 is wanted.
        int consumed = -1;
        const std::optional<std::string> got = m_dty->Substitute(c.context, c.text, &consumed);
        EXPECT_EQ(got.value_or("(null)"), c.want ? c.want : "(null)") << c.text;
        // A row's -1 stands for the length of its text, which spares counting the long ones. For
        // texts that are no form the count must be set to 0.
        EXPECT_EQ(consumed, c.consumed < 0 ? static_cast<int>(std::strlen(c.text)) : c.consumed)
            << c.text;
        const std::vector<std::string> messages = LogMessages(4717);
        const std::vector<std::string> written(messages.begin() + before, messages.end());
        if (c.logged == nullptr) {
            EXPECT_TRUE(written.empty()) << c.text << ": " << written.front();
        } else {
            ASSERT_EQ(written.size(), 1u) << c.text;
            EXPECT_NE(written[0].find(c.logged), std::string::npos) << c.text << ": " << written[0];
        }
    }
}

// CheckDocExists answers 0 when the file is there, 1 when it has a name but no file, and -1 when
// there is no name to look for. The checks run before and after the files are written to show the
// change from 1 to 0.
TEST_F(DocTypeDefinitions, ExistenceLinksAndNewNames) {
    VTL_DB_WD* edge = Document(1, "'DT_EDGE'", "'doc'");
    VTL_DB_WD* linked = Document(3, "'DT_LINK'", "'doc'", "'linked/file.txt'");
    // TITLE is not empty here, but its marker resolves to nothing, so file 0 has no usable link.
    // File 1 is not linked, so it is still named through the parent's Path1 and merely does not
    // exist.
    VTL_DB_WD* blankLink = Document(4, "'DT_LINK'", "'doc'", "'#(NOSUCH)'");
    VTL_DB_WD* noName = Document(5, "'DT_EDGE'", "NULL");

    EXPECT_EQ(m_dty->CheckDocExists(nullptr, "DT_EDGE", 0), -1);
    EXPECT_EQ(m_dty->CheckDocExists(edge, "DT_EDGE", 0), 1);
    EXPECT_EQ(m_dty->CheckDocExists(linked, "DT_LINK", 0), 1);
    EXPECT_EQ(m_dty->CheckDocExists(blankLink, "DT_LINK", 0), -1) << "substitutes to blanks";
    EXPECT_EQ(m_dty->CheckDocExists(blankLink, "DT_LINK", 1), 1);
    WriteDocument("edge/p0/doc.txt", "0");
    WriteDocument("linked/file.txt", "l");
    EXPECT_EQ(m_dty->CheckDocExists(edge, "DT_EDGE", 0), 0);
    EXPECT_EQ(m_dty->CheckDocExists(linked, "DT_LINK", 0), 0);
    // A linked name comes back as the field holds it, with its slash, whereas the built name of
    // file 1 has backslashes.
    EXPECT_EQ(m_dty->GetDocFileName(linked, "DT_LINK", 0), "linked/file.txt");
    EXPECT_EQ(m_dty->GetDocFileName(linked, "DT_LINK", 1), "edge\\p1\\doc.txt")
        << "file 1 of DT_LINK is its parent's, never linked";
    std::vector<std::string> files;
    // With true the linked file is left out and with false it is counted. The same record
    // therefore gives 0 and then 1, and the list can be shared because the first call adds
    // nothing.
    EXPECT_EQ(m_dty->CollectDocFiles(linked, "DT_LINK", true, files), 0);
    EXPECT_EQ(m_dty->CollectDocFiles(linked, "DT_LINK", false, files), 1);
    EXPECT_EQ(files, std::vector<std::string>{"linked/file.txt"});

    // A record without a file name has no file to find, and finding none builds no name.
    EXPECT_FALSE(m_dty->GetExistingDocFile(noName, "DT_EDGE", 1).has_value());
    files.clear();
    EXPECT_EQ(m_dty->CollectDocFiles(noName, "DT_EDGE", false, files), 0);
    // Has to stand before the GetDocFileName call, which is the one that logs. It shows that the
    // lookups above stayed silent for a record without a file name.
    EXPECT_TRUE(LogMessages(4718).empty());
    EXPECT_EQ(m_dty->GetDocFileName(noName, "DT_EDGE", 1), "");
    const std::vector<std::string> noFileName = LogMessages(4718);
    ASSERT_EQ(noFileName.size(), 1u);
    EXPECT_EQ(noFileName[0], "(DEMO_DOCUMENT)DocType:\"DT_EDGE\", Building Filename for "
                             "not-existing file #(DOCNAME1): DB-field FILE_NAME empty or unknown");
    // Comes after the messages were read, so whatever this form logs does not disturb the count of
    // one.
    EXPECT_EQ(Form(noName, "(DOCNAME1)"), "");
}

// The export tree is laid out as directory, type, file number, file name, so files of the same
// name from different numbers cannot collide: file 0 goes to tree/export/DT_COPY/0/doc.txt.
TEST_F(DocTypeDefinitions, CopiesToAnExportTreeAndBack) {
    VTL_DB_WD* source = Document(1, "'DT_COPY'", "'doc'");
    VTL_DB_WD* target = Document(2, "'DT_COPY'", "'copy'");
    WriteDocument("tree/store/p0/doc.txt", "text");
    WriteDocument("tree/store/p1/doc.pdf", "preview");

    EXPECT_EQ(m_dty->CopyDocFilesToDir(source, "DT_COPY", "tree/export"), 0);
    EXPECT_EQ(FilesBelow("tree/export"),
              (std::vector<std::string>{"tree/export/DT_COPY/0/doc.txt",
                                        "tree/export/DT_COPY/1/doc.pdf"}));
    // The last argument names the file in the export, while the target's own record names the
    // copy: "doc" is read from the export and tree/store/p0/copy.txt is written, because FILE_NAME
    // of record 2 is 'copy'.
    EXPECT_EQ(m_dty->CopyDocFilesFromDir(target, "DT_COPY", "tree/export", "", "doc"), 0);
    EXPECT_EQ(ReadFile("tree/store/p0/copy.txt"), "text");
    EXPECT_EQ(ReadFile("tree/store/p1/copy.pdf"), "preview");
    EXPECT_TRUE(LogMessages(4718).empty());

    // A source the export does not hold is skipped: nothing is made for it.
    VTL_DB_WD* partial = Document(3, "'DT_COPY'", "'part'");
    fs::remove_all("tree/export/DT_COPY/1");
    // Still 0: a missing source is not a failure, so the result alone does not tell that file 1
    // was left out.
    EXPECT_EQ(m_dty->CopyDocFilesFromDir(partial, "DT_COPY", "tree/export", "", "doc"), 0);
    EXPECT_TRUE(fs::exists("tree/store/p0/part.txt"));
    EXPECT_FALSE(fs::exists("tree/store/p1/part.pdf"));
    // The export's file is found whatever the case of its name.
    fs::rename("tree/export/DT_COPY/0/doc.txt", "tree/export/DT_COPY/0/DOC.TXT");
    VTL_DB_WD* upper = Document(5, "'DT_COPY'", "'upper'");
    EXPECT_EQ(m_dty->CopyDocFilesFromDir(upper, "DT_COPY", "tree/export", "", "doc"), 0);
    EXPECT_EQ(ReadFile("tree/store/p0/upper.txt"), "text");

    // Here got is a plain number, so the calls run while the table is built, in the order of its
    // rows. What they need on disk must be there before that.
    struct Result {
        const char* what;
        int got;
        int want;
    };
    fs::create_directories("tree");
    // A regular file in the place of the export directory: no folder can be made below it, which
    // the system reports as ENOTDIR, and that code is handed on as the result.
    WriteFile("tree/blocked", "a file where a directory would go");
    // The codes tell the causes apart: 1 for a blank directory, -1 for a missing context or file
    // type, 2 for a blank file name, and the system's error number when writing fails.
    const Result kResults[] = {
        {"a blank directory", m_dty->CopyDocFilesToDir(source, "DT_COPY", " "), 1},
        {"a blank directory back", m_dty->CopyDocFilesFromDir(target, "DT_COPY", "", "", ""), 1},
        {"no context", m_dty->CopyDocFilesToDir(nullptr, "DT_COPY", "tree/x"), -1},
        {"no file type", m_dty->CopyDocFilesToDir(source, "", "tree/x"), -1},
        {"a target that cannot be written",
         m_dty->CopyDocFilesToDir(source, "DT_COPY", "tree/blocked"), ENOTDIR},
        {"no file name",
         m_dty->CopyDocFilesToDir(Document(4, "'DT_COPY'", "' '"), "DT_COPY", "tree/x"), 2},
    };
    for (const Result& r : kResults)
        EXPECT_EQ(r.got, r.want) << r.what;
}

// A file that cannot be copied fails the copies even when a later one succeeds; the others are
// still copied, and the failure is logged with its names.
TEST_F(DocTypeDefinitions, AFailedCopyIsAnsweredWhateverTheLaterOnesDo) {
    VTL_DB_WD* source = Document(1, "'DT_COPY'", "'doc'");
    WriteDocument("tree/store/p0/doc.txt", "text");
    WriteDocument("tree/store/p1/doc.pdf", "preview");
    fs::create_directories("tree/bad/DT_COPY");
    // Blocks file 0 alone, so file 1 can still be copied afterwards. A result taken from the last
    // copy would be 0 here.
    WriteFile("tree/bad/DT_COPY/0", "a file where the first file's directory would go");
    EXPECT_EQ(m_dty->CopyDocFilesToDir(source, "DT_COPY", "tree/bad"), ENOTDIR);
    EXPECT_EQ(ReadFile("tree/bad/DT_COPY/1/doc.pdf"), "preview");
    EXPECT_EQ(LogMessages(4718).size(), 1u);

    WriteDocument("tree/export/DT_COPY/0/doc.txt", "new text");
    WriteDocument("tree/export/DT_COPY/1/doc.pdf", "new preview");
    VTL_DB_WD* target = Document(2, "'DT_COPY'", "'kept'");
    // A directory already has the name the copy of file 0 needs, so that copy fails. The next line
    // asks for any result but 0, as the error code for this is not fixed by the test.
    fs::create_directories("tree/store/p0/kept.txt");
    EXPECT_NE(m_dty->CopyDocFilesFromDir(target, "DT_COPY", "tree/export", "", "doc"), 0);
    EXPECT_EQ(ReadFile("tree/store/p1/kept.pdf"), "new preview");
    // The count covers the whole test: one message from the failed export and one from this copy
    // back.
    EXPECT_EQ(LogMessages(4718).size(), 2u);
}

// Compares the full list of files before and after each copy, so a file written to an unexpected
// place below "tree" shows up as well as a missing one.
TEST_F(DocTypeDefinitions, RecordDataThatWouldLeaveTheTreeIsRefused) {
    VTL_DB_WD* up = Document(1, "'DT_COPY'", "'../x'");
    VTL_DB_WD* slashed = Document(2, "'DT_COPY'", "'doc'", "NULL", "'a/b'");
    // This is where p0/../x.txt leads, so an overwritten content would show that the name was
    // followed out of p0.
    WriteDocument("tree/store/x.txt", "outside p0");
    WriteDocument("tree/export/DT_COPY/0/doc.txt", "exported");
    // The extension "a/b" makes this a file b in a folder doc.a. It exists so that the refusal
    // cannot be put down to a missing source, and x.txt below does the same for "../x".
    WriteDocument("tree/export/DT_COPY/1/doc.a/b", "exported");
    WriteDocument("tree/export/DT_COPY/x.txt", "exported");
    const std::vector<std::string> exported = FilesBelow("tree");

    struct Case {
        const char* what;
        std::function<int()> copy;
        const char* refused; // the text the 4718 line names
        // Files copied before the refusal. In the extension case file 0 has the plain extension
        // "txt" and is copied, and then file 1 is refused because its extension comes from OWNER.
        std::vector<std::string> madeFiles;
    };
    const Case kCases[] = {
        {"a file name with \"..\" to the export",
         [&] { return m_dty->CopyDocFilesToDir(up, "DT_COPY", "tree/export"); },
         "\"../x\"",
         {}},
        {"a file name with \"..\" from the export",
         [&] { return m_dty->CopyDocFilesFromDir(up, "DT_COPY", "tree/export", "", "doc"); },
         "\"../x\"",
         {}},
        {"a source name with \"..\"",
         [&] { return m_dty->CopyDocFilesFromDir(slashed, "DT_COPY", "tree/export", "", ".."); },
         "\"..\"",
         {}},
        {"an extension with \"/\"",
         [&] { return m_dty->CopyDocFilesFromDir(slashed, "DT_COPY", "tree/export", "", "doc"); },
         "\"a/b\"",
         {"tree/store/p0/doc.txt"}},
    };
    for (const Case& c : kCases) {
        const std::size_t before = LogMessages(4718).size();
        EXPECT_EQ(c.copy(), 2) << c.what;
        std::vector<std::string> want = exported;
        // The expected list is the starting list plus the files the case makes, and it is sorted
        // again because FilesBelow returns its paths sorted.
        want.insert(want.end(), c.madeFiles.begin(), c.madeFiles.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(FilesBelow("tree"), want) << c.what;
        EXPECT_EQ(ReadFile("tree/store/x.txt"), "outside p0") << c.what;
        const std::vector<std::string> messages = LogMessages(4718);
        // Exactly one new message is wanted per case, even when several files share the refused
        // name. ASSERT also keeps back() from being read on an empty list.
        ASSERT_EQ(messages.size(), before + 1) << c.what;
        EXPECT_NE(messages.back().find("(DEMO_DOCUMENT)DocType:\"DT_COPY\""), std::string::npos)
            << messages.back();
        EXPECT_NE(messages.back().find(c.refused), std::string::npos) << messages.back();
        // Puts the tree back to its starting state for the next case. Where the case made no such
        // file, fs::remove just returns false.
        fs::remove("tree/store/p0/doc.txt");
    }
    EXPECT_EQ(Form(up, "(DOCNAME0)"), "tree\\store\\p0\\../x.txt") << "the forms say it as it is";
    // Building a name does not refuse the slash from OWNER. In this test the refusal lies in the
    // two copy functions, so a caller of the forms gets the field's text unchanged.
    EXPECT_EQ(Form(slashed, "(DOCNAME1)"), "tree\\store\\p1\\doc.a/b");
}

} // namespace
