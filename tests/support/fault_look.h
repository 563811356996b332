#pragma once
// A hold on the test program's looks at entries (lstat, fstatat): while an object lives, the nth
// look at a chosen path is made and then calls a function the test gave (which may change the
// entry, or wait for another process) before its caller sees the answer. It stands in front of
// those functions for every caller in the program, so that a test can put another process's step
// between a function's judgement of an entry and what it does with it. One object at a time; any
// thread.

#include <functional>
#include <string>

namespace testsupport {

class FaultLook {
public:
    FaultLook();
    ~FaultLook();
    FaultLook(const FaultLook&) = delete;
    FaultLook& operator=(const FaultLook&) = delete;

    // The nth look from now on at the path (from 1), compared as an absolute path, calls call
    // once it is made.
    void CallAfterLookAt(const std::string& path, int nth, std::function<void()> call);
};

} // namespace testsupport
