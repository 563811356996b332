/*
 * Calls a table of function pointers as a loaded library would, handing the block's own context
 * back as the first argument, or a null or foreign one to see the error codes. The fixture binds a
 * context to a session and makes a block from it; the tests compare return codes, filled buffers,
 * session variables and log lines. Blocks and evaluation states are reference counted, so the
 * order of the release calls matters, and nothing may be read through a pointer once its count has
 * reached 0.
 */
#include "script/dll_callbacks.h"

#include "base/heap_text.h"
#include "script/expr_eval.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

using testsupport::LinesWithCode;

namespace {

#if defined(__x86_64__)
// The numbers hold for 8-byte pointers, hence the guard. Fourteen pointer slots run from offset 16
// to the one at 120, and 16 + 14 * 8 gives the 128 bytes. A separately built library finds a
// member by its offset, so inserting or reordering members breaks it.
TEST(DllCallbacks, TheLayoutsAreFixed) {
    EXPECT_EQ(sizeof(DllCallbackBlock), 128u);
    EXPECT_EQ(sizeof(EvalState), 328u);
    EXPECT_EQ(offsetof(DllCallbackBlock, context), 8u);
    EXPECT_EQ(offsetof(DllCallbackBlock, callFunction), 16u);
    EXPECT_EQ(offsetof(DllCallbackBlock, reserved14), 120u);
    EXPECT_EQ(offsetof(EvalState, ownedResult), 136u);
    EXPECT_EQ(offsetof(EvalState, getTime), 320u);
}
#endif

// A session and a context of it, with a block made for the context.
class DllCallbacksTest : public testing::Test {
protected:
    // The session is set first because the block gets a copy of the context, and that copy has to
    // carry the session.
    void SetUp() override {
        m_context.setCU(m_session);
        m_block = dllcb_new(&m_context);
        ASSERT_NE(m_block, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, and one test releases the block itself; both
        // leave a null pointer here.
        if (m_block != nullptr)
            dllcb_free(m_block);
    }
    // Reads through the block, so it must not be called once the block is freed.
    void* Context() const { return m_block->context; }

    // Members are destroyed in reverse order, so the context goes before the session.
    CComPtr<CVANTRELUser> m_session = CVANTRELUser::Create();
    VTL_DB_WD m_context;
    DllCallbackBlock* m_block = nullptr;
};

TEST_F(DllCallbacksTest, TheBlockHoldsACopyOfTheContext) {
    EXPECT_EQ(m_block->size, kDllCallbackBlockSize);
    EXPECT_EQ(m_block->version, 421);
    ASSERT_NE(m_block->context, nullptr);
    EXPECT_NE(m_block->context, &m_context);
    EXPECT_EQ(m_block->context->depth, 1);
    EXPECT_EQ(m_block->context->getCU(), m_session.p);
    EXPECT_EQ(m_block->context->getDllCallbacks(), m_block);

    // A block made without a context still has its callbacks filled in; they answer with error
    // codes, and its single reference ends with dllcb_free.
    DllCallbackBlock* without = dllcb_new(nullptr);
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(without->context, nullptr);
    EXPECT_EQ(without->referenceCount(without->context, 0), -1);
    EXPECT_EQ(without->callFunction(without->context, "___Lock", nullptr, nullptr), -999);
    EXPECT_EQ(dllcb_free(without), 0);
}

TEST_F(DllCallbacksTest, ReferenceCountsKeepTheBlockAlive) {
    // The second argument selects the operation: 0 reads the count, 1 adds a reference, 2 drops
    // one, and 7 is refused without changing it. The count runs 1, 2, then 1 after dllcb_free,
    // then 0.
    EXPECT_EQ(m_block->referenceCount(Context(), 0), 1);
    EXPECT_EQ(m_block->referenceCount(Context(), 1), 2);
    EXPECT_EQ(m_block->referenceCount(Context(), 7), -1);
    EXPECT_EQ(m_block->referenceCount(&m_context, 9), -1);
    EXPECT_EQ(dllcb_free(m_block), 1); // the caller's release: the library's reference stays
    EXPECT_EQ(m_block->referenceCount(Context(), 0), 1);
    EXPECT_EQ(m_block->referenceCount(Context(), 2), 0); // the library lets go: block freed
    // Keeps TearDown from freeing the block a second time.
    m_block = nullptr;

    // An evaluation state lives on while a library holds its context, result and all.
    EvalState* state = evalstate_new(&m_context, nullptr, nullptr, nullptr);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->block.size, kEvalStateSize);
    EXPECT_EQ(state->setResultString(state, "kept", 0), 0);
    EXPECT_EQ(state->block.referenceCount(state->block.context, 1), 2);
    // Takes the count from 2 to 1, so the result can still be read until the release below.
    evalstate_free(state);
    EXPECT_STREQ(state->result->text(), "kept");
    EXPECT_EQ(state->block.referenceCount(state->block.context, 2), 0);
}

TEST_F(DllCallbacksTest, CallsGoThroughTheSessionsDispatch) {
    struct Case {
        const char* name;
        const char* text;
        int result;
    } const kCases[] = {
        {"___Lock", nullptr, -117},
        {"___Lock", "___IsFuncKnown___", 0},
        {"AnyFunction", "some text", -117},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(m_block->callFunction(Context(), c.name, nullptr, c.text), c.result) << c.name;
    // A null context gives -999 here but -2 from ask.
    EXPECT_EQ(m_block->callFunction(nullptr, "___Lock", nullptr, nullptr), -999);
    EXPECT_EQ(m_block->ask(Context(), "", "No", nullptr, "Go?"), -1);
    EXPECT_EQ(m_block->ask(nullptr, "Yes", "No", nullptr, "Go?"), -2);
    EXPECT_EQ(m_block->ask(Context(), "Yes", "No", nullptr, nullptr), -117);
    EXPECT_EQ(m_block->reserved2(Context(), nullptr, nullptr), -1);
    EXPECT_EQ(m_block->reserved3(Context(), nullptr), -1);
    EXPECT_EQ(m_block->reserved4(Context(), nullptr), -1);
}

TEST_F(DllCallbacksTest, MessageTextsFollowTheBufferRule) {
    char buffer[64];
    struct Case {
        const char* id;
        int size;
        int result;
        const char* text;
    } const kCases[] = {
        {"XYZ1234567", 64, 0, "#TxXYZ1234"}, // unknown: "#Tx" and seven characters of the id
        {"XYZ1234567", 4, 11, "#Tx"},        // cut to size - 1; the size it needs
        {"XYZ1234567", 11, 0, "#TxXYZ1234"}, // exactly fits
        {"", 64, 0, "#Tx????nnn"},
    };
    for (const Case& c : kCases) {
        // The filler shows a missing terminator, and below it shows that a refused call wrote
        // nothing.
        std::memset(buffer, 'z', sizeof buffer);
        EXPECT_EQ(m_block->messageText(Context(), c.id, buffer, c.size), c.result) << c.size;
        EXPECT_STREQ(buffer, c.text) << c.size;
    }
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(m_block->messageText(nullptr, "XYZ", buffer, 64), -2);
    EXPECT_EQ(buffer[0], 'z');
}

TEST_F(DllCallbacksTest, VariablesTextsAndLogLines) {
    EXPECT_EQ(m_block->setVariable(Context(), "DLLVAR=five"), 0);
    EXPECT_EQ(m_block->setVariable(Context(), "   "), -3);
    EXPECT_EQ(m_block->setVariable(nullptr, "DLLVAR=6"), -2);
    // Still five: the refused assignment of 6 left the variable alone.
    EXPECT_EQ(m_session->GetEnvironment().get("DLLVAR").value_or(""), "five");

    char out[64] = {};
    // Returns the characters read, not written: $DLLVAR is 7 long, while the output five has 4.
    EXPECT_EQ(m_block->expandReference(Context(), out, "$DLLVAR and more"), 7);
    EXPECT_STREQ(out, "five");
    EXPECT_EQ(m_block->expandReference(Context(), out, "  "), 0);

    // The returned text belongs to the caller and goes back through freeText, even when it is
    // empty. Without a context the text is copied with its references unexpanded.
    char* text = m_block->substitute(Context(), "plain $DLLVAR");
    EXPECT_STREQ(text, "plain five");
    EXPECT_EQ(m_block->freeText(Context(), text), 0);
    text = m_block->substitute(nullptr, "kept as $DLLVAR");
    EXPECT_STREQ(text, "kept as $DLLVAR");
    m_block->freeText(nullptr, text);
    text = m_block->substitute(Context(), "");
    EXPECT_STREQ(text, "");
    m_block->freeText(Context(), text);
    EXPECT_EQ(m_block->substitute(Context(), nullptr), nullptr);

    EXPECT_EQ(m_block->log(Context(), "hello", "world"), 0);
    EXPECT_EQ(m_block->reserved13(Context(), nullptr), -1);
    EXPECT_EQ(m_block->reserved14(Context(), nullptr), -1);
    const std::string log = testsupport::ReadFile("errlog.err");
    EXPECT_NE(log.find("hello world"), std::string::npos);
    EXPECT_NE(log.find("Dummy9() not ready!"), std::string::npos);
    EXPECT_NE(log.find("Dummy10() not ready!"), std::string::npos);
    // These counts cover the whole file, so an additional line of either code fails them.
    EXPECT_EQ(LinesWithCode("errlog.err", 5155), 2);
    EXPECT_EQ(LinesWithCode("errlog.err", 8003), 1);
}

} // namespace
