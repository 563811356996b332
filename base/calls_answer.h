#pragma once
// CallsAnswer: the answer of a walk that calls a function once per record or per file and goes on
// over every one whatever each call answers: the first non-zero answer, 0 when every call answered
// 0 (or none was made). Plain value; not shared between threads.

class CallsAnswer {
public:
    // Takes the answer of one call; a later failure never hides an earlier one.
    void Add(int answer) {
        if (m_first == 0)
            m_first = answer;
    }
    [[nodiscard]] int Answer() const { return m_first; }
    [[nodiscard]] bool Failed() const { return m_first != 0; }

private:
    int m_first = 0;
};
