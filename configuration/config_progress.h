#pragma once
// CConfigProgress: the observer a caller may give to the reading and the saving of a
// configuration. It is told once how many steps to expect, then of every step, on the caller's
// thread and under the configuration's lock.

class CConfigProgress {
public:
    static constexpr int kBegin = 0; // count: the expected number of steps
    static constexpr int kStep = 2;  // count: unused (0)

    virtual ~CConfigProgress() = default;
    virtual void Notify(int operation, long count) = 0;
};
