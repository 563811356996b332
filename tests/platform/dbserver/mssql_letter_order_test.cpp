// The order of MS SQL Server's default collation: letters beyond ASCII sort beside their base
// letters, without case and with accents told apart, in comparisons, BETWEEN, ORDER BY, TOP and
// MIN/MAX on a table of the user's and on one of the shared tables, while equality and LIKE stay
// case-blind; a database whose indexes were built in another order is searched in its own.
#include "platform/dbserver/case_functions.h"
#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/letter_order.h"
#include "server_test_support.h"

#include <gtest/gtest.h>
#include <unicode/ucol.h>

#include <random>

namespace {

using namespace servertest;

constexpr const char* kNames[] = {"Zebra", "über", "Äpfel", "Öl", "Birne", "Apfel", "Uhr", "Ofen"};

class MSSqlLetterOrderTest : public ServerTest {
protected:
    // The names in a table of the user's (T) and in the shared groups (USER_GROUP.GROUPID).
    void Fill(ServerConnection& connection) {
        Run(connection, "CREATE TABLE T (NAME varchar(20))");
        int key = 900000;
        for (const char* name : kNames) {
            Run(connection, std::string("INSERT INTO T VALUES ('") + name + "')");
            Run(connection, "INSERT INTO USER_GROUP (QELKEY, GROUPID) VALUES (" +
                                std::to_string(++key) + ", '" + name + "')");
        }
    }

    // Runs the statement on T and on the shared groups in T's place.
    void Expect(ServerConnection& connection, const std::string& statement,
                const std::string& answer) {
        for (const bool shared : {false, true}) {
            std::string text = statement;
            if (shared) {
                const std::string groups = "(SELECT GROUPID AS NAME FROM USER_GROUP WHERE "
                                           "QELKEY > 900000)";
                for (size_t at; (at = text.find(" T ")) != std::string::npos;)
                    text.replace(at + 1, 1, groups);
            }
            SCOPED_TRACE(text);
            EXPECT_EQ(Joined(connection, text), answer);
        }
    }

    static std::string IntegrityOf(sqlite3* db) {
        std::string answer;
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) += values[0] ? values[0] : "(null)";
                return 0;
            },
            &answer, nullptr);
        return answer;
    }
};

TEST_F(MSSqlLetterOrderTest, LettersBeyondAsciiSortBesideTheirBaseLetters) {
    auto connection = Open();
    Fill(*connection);
    struct Case {
        const char* statement;
        const char* answer;
    };
    const Case kCases[] = {
        {"SELECT NAME FROM T WHERE NAME > 'Y'", "Zebra"},
        {"SELECT NAME FROM T WHERE NAME BETWEEN 'A' AND 'C' "
         "ORDER BY NAME",
         "Apfel,Äpfel,Birne"},
        {"SELECT NAME FROM T ORDER BY NAME", "Apfel,Äpfel,Birne,Ofen,Öl,über,Uhr,Zebra"},
        {"SELECT TOP 3 NAME FROM T ORDER BY NAME DESC", "Zebra,Uhr,über"},
        {"SELECT TOP 1 NAME FROM T WHERE NAME < 'B' ORDER BY NAME DESC", "Äpfel"},
        {"SELECT MAX(NAME) FROM T WHERE NAME < 'P'", "Öl"},
        {"SELECT MIN(NAME) FROM T WHERE NAME >= 'T'", "über"},
        {"SELECT count(*) FROM T WHERE NAME <= 'ÖL'", "5"},
        // Equality and LIKE without case, accents told apart.
        {"SELECT count(*) FROM T WHERE NAME = 'äPFEL'", "1"},
        {"SELECT count(*) FROM T WHERE NAME = 'apfel'", "1"},
        {"SELECT count(*) FROM T WHERE NAME IN ('ÜBER', 'uhr')", "2"},
        {"SELECT count(*) FROM T WHERE NAME LIKE 'ä%'", "1"},
    };
    for (const Case& c : kCases)
        Expect(*connection, c.statement, c.answer);
    EXPECT_EQ(Single(*connection, "SELECT CASE WHEN 'Äpfel' < 'B' THEN 1 ELSE 0 END"), "1");
}

TEST_F(MSSqlLetterOrderTest, IndexesBuiltInCodePointOrderAreRebuiltBeforeTheyAreSearched) {
    // A database as an earlier version made it: its case-blind indexes in code point order.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_dir.file("srv/SALES.db").c_str(), &db), SQLITE_OK);
    AttachCaseFunctions(db, CaseBlindOrder::CodePoints);
    ASSERT_EQ(
        sqlite3_exec(db, "REINDEX NOCASE; PRAGMA user_version = 0", nullptr, nullptr, nullptr),
        SQLITE_OK);
    int key = 900000;
    for (const char* name : kNames)
        ASSERT_EQ(sqlite3_exec(db,
                               ("INSERT INTO USER_GROUP (QELKEY, GROUPID) VALUES (" +
                                std::to_string(++key) + ", '" + name + "')")
                                   .c_str(),
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    sqlite3_close(db);

    auto connection = Open();
    EXPECT_EQ(IntegrityOf(connection->handle()), "ok");
    EXPECT_EQ(Single(*connection, "SELECT count(*) FROM USER_GROUP WHERE GROUPID = 'öl'"), "1");
    // A tool's own handle takes the order the database now records.
    ASSERT_EQ(sqlite3_open(m_dir.file("srv/SALES.db").c_str(), &db), SQLITE_OK);
    AttachCaseFunctions(db);
    EXPECT_EQ(sqlite3_exec(db, "INSERT INTO USER_GROUP (QELKEY, GROUPID) VALUES (900100, 'Ähre')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(IntegrityOf(connection->handle()), "ok");
    EXPECT_EQ(Single(*connection, "SELECT count(*) FROM USER_GROUP WHERE GROUPID = 'ähre'"), "1");
}

// The order is the collator's (at secondary strength, trailing blanks left out), and where the
// collator finds two texts equal, case-blind code page 1252's: ASCII texts, which are compared
// without the collator, included.
TEST(LetterOrder, IsTheCollatorsOrderWithCaseBlindEqualityAsTieBreak) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    ucol_setStrength(collator, UCOL_SECONDARY);
    const auto trimmed = [](std::string s) {
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    };
    const auto expected = [&](const std::string& a, const std::string& b) {
        const std::string x = trimmed(a), y = trimmed(b);
        UErrorCode error = U_ZERO_ERROR;
        const UCollationResult r = ucol_strcollUTF8(collator, x.data(), static_cast<int>(x.size()),
                                                    y.data(), static_cast<int>(y.size()), &error);
        if (r != UCOL_EQUAL)
            return r == UCOL_LESS ? -1 : 1;
        const int c = CompareNoCase1252(a, b);
        return (c > 0) - (c < 0);
    };
    const LetterOrder order;
    std::mt19937 random(129);
    // Every ASCII character, and a few beyond.
    std::vector<std::string> characters;
    for (int c = 0; c < 128; ++c)
        characters.emplace_back(1, static_cast<char>(c));
    for (const char* c : {"Ä", "ä", "ß", "é", "Š", "š", "Ÿ", "α", "Α", "\xC3"})
        characters.emplace_back(c);
    const auto text = [&](bool ascii) {
        std::string s;
        for (int n = static_cast<int>(random() % 5); n > 0; --n)
            s += characters[random() % (ascii ? 128 : characters.size())];
        return s;
    };
    for (int i = 0; i < 200000; ++i) {
        const bool ascii = i % 4 != 0;
        // A long common start now and then, as texts of one kind have.
        const std::string start = i % 3 == 0 ? "Element name 1" + text(ascii) : std::string();
        const std::string a = start + text(ascii), b = start + text(ascii);
        const int got = order.Compare(a, b);
        ASSERT_EQ((got > 0) - (got < 0), expected(a, b)) << '"' << a << "\" \"" << b << '"';
    }
    ucol_close(collator);
}

} // namespace
