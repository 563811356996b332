// Mail messages dropped on a folder: saved as ".msg" compound files in the temporary directory,
// listed for the drop handler, and described by ".env" companions whose values the handler reads
// back through the substitution language unchanged.
#include "dataobjects/vantrel_folder.h"

#include "dataobjects/drag_drop_fixture.h"
#include "platform/com/com_object.h"
#include "support/fault_write.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A dropped storage that cannot be copied; when asked, it first makes a directory where the
// companion of the newest saved message would go, so that the companion cannot be written.
class StubbornStorage : public platform::com::ComObject<StubbornStorage, IStorage> {
public:
    explicit StubbornStorage(bool blockCompanion) : m_blockCompanion(blockCompanion) {}
    HRESULT GetClassId(CLSID* clsid) override {
        *clsid = dragdroptest::kMailMessageClass;
        return S_OK;
    }
    HRESULT SetImage(const BYTE*, std::size_t) override { return E_FAIL; }
    HRESULT CopyTo(IStorage*) override {
        // Without the flag the copy just fails; with it, the failure comes after the companions
        // are blocked. This code runs inside the folder's save, so it sees the files as they stand
        // in the middle of a drop.
        if (!m_blockCompanion)
            return E_FAIL;
        for (const auto& entry : fs::directory_iterator("tmp")) {
            // A copy is needed because replace_extension changes the path in place. A directory
            // added during the walk may or may not turn up in it; ending in .env, it is passed
            // over either way.
            fs::path companion = entry.path();
            if (companion.extension() == ".msg")
                fs::create_directory(companion.replace_extension(".env"));
        }
        return E_FAIL;
    }
    HRESULT Commit(DWORD) override { return S_OK; }

private:
    bool m_blockCompanion;
};

class DroppedMessages : public dragdroptest::DragDropOnDatabase {
protected:
    void SetUp() override {
        DragDropOnDatabase::SetUp();
        fs::create_directory("tmp");
        // The relative path makes the listed paths start with tmp/, which the pattern in Listed
        // requires, and lets StubbornStorage walk the same directory by its name.
        setenv("TMPDIR", "tmp", 1);
    }
    void TearDown() override {
        unsetenv("TMPDIR");
        DragDropOnDatabase::TearDown();
    }
    // The paths of the list (each a blank and the quoted path), checked for its form.
    static std::vector<std::string> Listed(const std::string& list) {
        std::vector<std::string> paths;
        const std::regex item(" \"(tmp/msg[0-9A-F]{8}\\.msg)\"");
        for (auto it = std::sregex_iterator(list.begin(), list.end(), item);
             it != std::sregex_iterator(); ++it)
            paths.push_back((*it)[1]);
        // The search skips text that does not match, so the matches alone would hide stray
        // characters. Joining them again in the listed form and comparing shows that the list
        // holds nothing else; a mismatch is recorded and the paths are still returned.
        std::string rebuilt;
        for (const std::string& path : paths)
            rebuilt += " \"" + path + "\"";
        EXPECT_EQ(rebuilt, list);
        return paths;
    }
    static std::string Companion(const std::string& message) {
        return testsupport::ReadFile(fs::path(message).replace_extension(".env").string());
    }
    // The whole text of a companion: four lines in fixed order, each ended by CRLF. A value the
    // drop did not supply is an empty string, and its line is still there.
    static std::string Lines(const char* from, const char* subject, const char* date,
                             const char* note) {
        return std::string("MSG_From=") + from + "\r\nMSG_Subject=" + subject +
               "\r\nMSG_Date=" + date + "\r\nMSG_Note=" + note + "\r\n";
    }
    // The list of the saved messages; m_saved tells whether every message was saved.
    std::string Save(IDataObject* data) {
        return Folder("ELEMENT")->SaveDroppedMessages(data, m_saved);
    }

    // Starts as a result that no test expects, so a save that left it unset would not pass for a
    // success.
    HRESULT m_saved = E_UNEXPECTED;
};

TEST_F(DroppedMessages, EachMessageIsSavedWithTheValuesOfItsLine) {
    // The text is a table: a header line, then one line per message, with a tab after each column.
    // The header decides where a value goes, so Received ends up in MSG_Date, and the note stays
    // empty.
    const std::vector<std::string> saved =
        Listed(Save(Mail(2, "From\tSubject\tReceived\t\r\nAnna\tHello\t01.02.2024\t\r\nBert\tRe: "
                            "x\t02.02.2024\t\r\n")));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(m_saved, S_OK);
    const std::vector<unsigned char> image =
        platform::com::MinimalCompoundFile(dragdroptest::kMailMessageClass);
    for (const std::string& path : saved)
        EXPECT_EQ(testsupport::ReadFile(path), std::string(image.begin(), image.end())) << path;
    EXPECT_EQ(Companion(saved[0]), Lines("Anna", "Hello", "01.02.2024", ""));
    EXPECT_EQ(Companion(saved[1]), Lines("Bert", "Re: x", "02.02.2024", ""));

    // A text without tabs is read as notes, one per line. Lines end at CRLF and the empty one is
    // skipped, so the second message gets the third line; its lone line feed is written as @(\n)
    // and its dollar sign as #($).
    const std::vector<std::string> notes =
        Listed(Save(Mail(2, "first note\r\n\r\nsecond\nnote with $(HOME)")));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(Companion(notes[0]), Lines("", "", "", "first note"));
    EXPECT_EQ(Companion(notes[1]), Lines("", "", "", "second@(\\n)note with #($)(HOME)"));

    // A single line with no header: the part before the first tab is dropped, the leading blanks
    // go, and the rest up to the next tab is the subject.
    const std::vector<std::string> subjects = Listed(Save(Mail(1, "x\t  Hel\nlo\t")));
    ASSERT_EQ(subjects.size(), 1u);
    EXPECT_EQ(Companion(subjects[0]), Lines("", "Hel@(\\n)lo", "", ""));
}

TEST_F(DroppedMessages, WithoutTheTextOrAFittingLayoutNoCompanionIsWritten) {
    // The cast gives both list elements one type, without which the list could not be deduced.
    // Five columns in a lone line fit none of the accepted layouts; as with a null text, the
    // messages are saved but not described.
    for (const char* text : {static_cast<const char*>(nullptr), "a\tb\tc\td\te"}) {
        const std::vector<std::string> saved = Listed(Save(Mail(2, text)));
        ASSERT_EQ(saved.size(), 2u);
        for (const std::string& path : saved) {
            EXPECT_TRUE(fs::exists(path));
            EXPECT_FALSE(fs::exists(fs::path(path).replace_extension(".env"))) << path;
        }
    }
    EXPECT_EQ(Save(DataOf(NewSource())), "");
}

TEST_F(DroppedMessages, OneDropSavesAtMost256Messages) {
    EXPECT_EQ(Listed(Save(Mail(300, nullptr))).size(), 256u);
}

TEST_F(DroppedMessages, ASubjectReadBackThroughTheLanguageIsTheMailsOwnText) {
    // Three openings the language reacts to: #(, $( and @(. Escaping wraps just the leading sign,
    // so $(HOME) becomes #($)(HOME), and the substitution turns #($) back into $ without looking
    // up HOME.
    const std::string subject = "#(YRQSFKT:x) $(HOME) @(\\n)";
    const std::vector<std::string> saved =
        Listed(Save(Mail(1, ("x\t  " + subject + "\t").c_str())));
    ASSERT_EQ(saved.size(), 1u);
    const std::string companion = Companion(saved[0]);
    const std::string start = "MSG_Subject=";
    const std::size_t at = companion.find(start) + start.size();
    const std::string value = companion.substr(at, companion.find("\r\n", at) - at);
    EXPECT_EQ(value, "#(#)(YRQSFKT:x) #($)(HOME) #(@)(\\n)");
    CComBSTR expanded;
    ASSERT_EQ(m_session->Substitute(CComBSTR(std::string_view(value)), &expanded), S_OK);
    EXPECT_EQ(expanded.ToAnsi(), subject);
}

TEST_F(DroppedMessages, FailuresLeaveOutTheirMessageAndTheRestFollowsInOrder) {
    // The second of three messages cannot be copied, and on the way it blocks the first
    // message's companion, which leaves the first message out too; the values still follow the
    // messages.
    CComPtr<IDataSource> source = NewSource();
    const CLIPFORMAT contents = static_cast<CLIPFORMAT>(RegisterClipboardFormat("FileContents"));
    const std::vector<unsigned char> image =
        platform::com::MinimalCompoundFile(dragdroptest::kMailMessageClass);
    for (LONG i = 0; i < 3; ++i) {
        STGMEDIUM medium{};
        medium.tymed = TYMED_ISTORAGE;
        if (i == 1) {
            medium.pstg = new StubbornStorage(true);
            medium.pstg->AddRef();
        } else {
            ASSERT_EQ(platform::com::CreateStorageOnImage(image.data(), image.size(), &medium.pstg),
                      S_OK);
        }
        const FORMATETC item{contents, DVASPECT_CONTENT, i, TYMED_ISTORAGE};
        ASSERT_EQ(source->CacheData(contents, &medium, &item), S_OK);
    }
    const std::string text =
        "Subject\tReceived\t\r\nOne\t1.1.\t\r\nTwo\t2.1.\t\r\nThree\t3.1.\t\r\n";
    // GHND hands out zeroed memory, so the extra byte past the copied text is its terminator.
    HGLOBAL block = GlobalAlloc(GHND, text.size() + 1);
    std::memcpy(GlobalLock(block), text.data(), text.size());
    const FORMATETC textFormat{CF_TEXT, DVASPECT_CONTENT, 0, TYMED_HGLOBAL};
    ASSERT_EQ(source->CacheGlobalData(CF_TEXT, block, &textFormat), S_OK);

    const std::vector<std::string> saved = Listed(Save(DataOf(source)));
    ASSERT_EQ(saved.size(), 1u);
    // Companions are written after the copies, as the second copy can still block the first
    // companion. So E_FAIL from CopyTo comes first and is kept over the later write error.
    EXPECT_EQ(m_saved, E_FAIL) << "the copy's failure, the first";
    // The third message keeps the third line of values although it is the first in the list.
    EXPECT_EQ(Companion(saved[0]), Lines("", "Three", "3.1.", ""));
    int messageFiles = 0;
    for (const auto& entry : fs::directory_iterator("tmp"))
        messageFiles += entry.path().extension() == ".msg" ? 1 : 0;
    EXPECT_EQ(messageFiles, 1) << "the file begun for the second message is gone, and the first";
    const std::vector<std::string> notSaved = testsupport::LogMessages(2171);
    ASSERT_EQ(notSaved.size(), 2u);
    EXPECT_EQ(notSaved[0].rfind("Dropped message not saved as tmp/msg", 0), 0u) << notSaved[0];
    EXPECT_NE(notSaved[1].find(": its companion could not be written: Is a directory"),
              std::string::npos)
        << notSaved[1];
    const std::vector<std::string> notWritten = testsupport::LogMessages(2172);
    ASSERT_EQ(notWritten.size(), 1u);
    EXPECT_NE(notWritten[0].find(".env: Is a directory"), std::string::npos) << notWritten[0];
    const auto boxes = m_client->CallsOf("MessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].args.at(0), "Can not write environment file!");

    // A temporary directory that is not there: nothing is saved.
    setenv("TMPDIR", "missing", 1);
    EXPECT_EQ(Save(Mail(2, nullptr)), "");
    EXPECT_EQ(m_saved, STG_E_WRITEFAULT);
    // Two lines from the drop above and one for each of the two messages here.
    EXPECT_EQ(testsupport::LogMessages(2171).size(), 4u);
}

// A temporary folder that fills up at any write of the drop: each message is listed with its whole
// companion, or left out with nothing of it left, and then the drop answers the failure.
TEST_F(DroppedMessages, AFullFolderNeverLeavesACutCompanion) {
    const std::string subject(6000, 's');
    const std::string text = "From\tSubject\tReceived\t\r\nAnna\t" + subject + "\t01.02.2024\t\r\n";
    // Each round makes the writes fail from the nth on, one later than the round before. If a drop
    // took three writes, rounds 1 to 3 would hit, and round 4 would count just three, pass
    // untouched and end the loop.
    for (int nth = 1;; ++nth) {
        fs::remove_all("tmp");
        fs::create_directory("tmp");
        testsupport::FaultWrite fault("tmp");
        fault.FailFrom(nth, ENOSPC);
        const std::vector<std::string> saved = Listed(Save(Mail(1, text.c_str())));
        const bool hit = fault.Count() >= nth;
        const std::string what = "write " + std::to_string(nth);
        if (saved.empty()) {
            EXPECT_TRUE(FAILED(m_saved)) << what;
            EXPECT_TRUE(fs::is_empty("tmp")) << what;
        } else {
            EXPECT_EQ(m_saved, S_OK) << what;
            EXPECT_EQ(Companion(saved[0]), Lines("Anna", subject.c_str(), "01.02.2024", ""))
                << what;
        }
        if (!hit)
            break;
    }
}

} // namespace
