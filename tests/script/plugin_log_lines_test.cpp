// What plug-ins log through their callback block, kept for the innermost holder on the thread
// with secrets masked; nothing without a holder or from another thread.
#include "script/plugin_log_lines.h"

#include "base/secret_mask.h"
#include "script/dll_callbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

TEST(PluginLogLines, TheInnermostHolderKeepsWhatPluginsLog) {
    DllCallbackBlock* block = dllcb_new(nullptr);
    ASSERT_NE(block, nullptr);
    block->log(nullptr, "QYF_CALL", "before any holder");
    PluginLogLines outer;
    block->log(nullptr, "QYF_CALL", "first");
    {
        PluginLogLines inner;
        const ScopedSecret secret("Pass-1");
        block->log(nullptr, "QYF_CALL", "the login with Pass-1 is refused");
        block->log(nullptr, "only the first text", nullptr);
        block->log(nullptr, "", "");
        EXPECT_EQ(inner.Lines(), (Lines{"the login with *** is refused", "only the first text"}));
    }
    std::thread([block] { block->log(nullptr, "QYF_CALL", "another thread"); }).join();
    block->log(nullptr, "QYF_CALL", "last");
    EXPECT_EQ(outer.Lines(), (Lines{"first", "last"}));
    dllcb_free(block);
}

} // namespace
