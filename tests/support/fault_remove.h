#pragma once
// A hold on the test program's file removals: while an object lives, the nth removal of a chosen
// path (unlink, unlinkat or remove) first calls a function the test gave (which may wait for
// another process), then goes on as the C library's. It stands in front of those functions for
// every caller in the program, so that a test can put another process's step between a
// function's look at a file and its removal. One object at a time; any thread.

#include <functional>
#include <string>

namespace testsupport {

class FaultRemove {
public:
    FaultRemove();
    ~FaultRemove();
    FaultRemove(const FaultRemove&) = delete;
    FaultRemove& operator=(const FaultRemove&) = delete;

    // The nth removal from now on of the path (from 1), compared as an absolute path, first
    // calls call.
    void CallBeforeOf(const std::string& path, int nth, std::function<void()> call);
};

} // namespace testsupport
