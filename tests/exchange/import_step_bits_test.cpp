// The steps of an element's import as the element import keeps them, on each personality: each
// step a bit set among those kept, whoever keeps it and however often, never a sum that carries
// into the next step's bit; the copy's step as well, when two sessions finishing one import copy
// the same staged row; and the target of an Import transition kept with its step.
#include "exchange/import_copy.h"
#include "exchange/import_progress.h"
#include "import_fixture.h"
#include "support/refusing_trigger.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

using namespace exchange;

class ImportStepBits : public importtest::ImportOnDatabase,
                       public testing::WithParamInterface<bool> {
protected:
    ImportStepBits() : ImportOnDatabase(GetParam()) {}
    void SetUp() override {
        ImportOnDatabase::SetUp();
        MakeElementsTable("QEL_EXP_9");
        Run("ALTER TABLE QEL_EXP_9 ADD QEL_IMP_DONE int");
        Run("ALTER TABLE QEL_EXP_9 ADD QEL_IMP_TARGET varchar(20)");
        StageElement("QEL_EXP_9", 901, "DEMO.PART", "Part");
    }
    std::string Done() { return Rows("SELECT QEL_IMP_DONE FROM QEL_EXP_9 WHERE QELKEY = 901"); }
};

TEST_P(ImportStepBits, EachStepIsABitSetAmongTheKeptOnes) {
    struct Case {
        const char* name;
        int before;
        // The steps each run keeps, each run with a progress of its own as another session's.
        std::vector<int> kept;
        const char* want;
    } const kCases[] = {
        {"one step", 0, {kStepCalled}, "4"},
        {"a step kept twice", 0, {kStepCalled, kStepCalled}, "4"},
        {"two runs that knew different steps",
         kStepCopied,
         {kStepCopied | kStepCalled, kStepCopied | kStepLogged},
         "14"},
        {"a step kept beside every other", 127 & ~kStepEntered, {kStepEntered}, "127"},
        {"every step again", 127, {127}, "127"},
    };
    for (const Case& c : kCases) {
        Run("UPDATE QEL_EXP_9 SET QEL_IMP_DONE = " + std::to_string(c.before));
        for (const int steps : c.kept)
            EXPECT_TRUE(ImportProgress(*m_session, "QEL_EXP_9", "").Record("901", steps));
        EXPECT_EQ(Done(), c.want) << c.name;
    }
}

// Two sessions finishing one import, each having read the element's steps before the other
// copied it, both copy the marked row: it stays known as copied, the next step's bit untouched.
TEST_P(ImportStepBits, ACopyMadeTwiceKeepsItsStepOnce) {
    for (int copy = 0; copy < 2; ++copy)
        ASSERT_EQ(CopyImportedRows(*m_session, {"QEL_EXP_9", "", {}, ""}), 0) << copy;
    EXPECT_EQ(Done(), std::to_string(kStepCopied));
    EXPECT_EQ(Rows("SELECT NAME FROM ELEMENT WHERE QELKEY = 901"), "Part");
}

TEST_P(ImportStepBits, TheTargetOfAMoveIsKeptWithItsStep) {
    ImportProgress progress(*m_session, "QEL_EXP_9", "");
    EXPECT_EQ(progress.Target("901"), "");
    EXPECT_TRUE(progress.Record("901", kStepMoved, "00003"));
    EXPECT_EQ(Done(), "1");
    EXPECT_EQ(ImportProgress(*m_session, "QEL_EXP_9", "").Target("901"), "00003");
    // A quote in a status key stays within its literal.
    EXPECT_TRUE(progress.Record("901", kStepMoved, "O'K"));
    EXPECT_EQ(progress.Target("901"), "O'K");
    EXPECT_EQ(Done(), "1");
}

// A write of the steps that the database refuses keeps no step and says why.
TEST_P(ImportStepBits, AStepTheDatabaseRefusesIsNotKept) {
    Run("UPDATE QEL_EXP_9 SET QEL_IMP_DONE = 0");
    ASSERT_EQ(testsupport::MakeRefusingTrigger(m_made.database_file, "refuse",
                                               "BEFORE UPDATE ON QEL_EXP_9"),
              SQLITE_OK);
    ImportProgress progress(*m_session, "QEL_EXP_9", "");
    EXPECT_FALSE(progress.Record("901", kStepCalled));
    EXPECT_NE(progress.Failure().find("refused by the test"), std::string::npos)
        << progress.Failure();
    EXPECT_EQ(Done(), "0");
}

INSTANTIATE_TEST_SUITE_P(Personalities, ImportStepBits, testing::Bool(),
                         importtest::PersonalityName);

} // namespace
