#pragma once
// PluginLogLines: while one is held on a thread, the texts that plug-in libraries log through their
// callback block on that thread are also kept (secrets masked as in the error log), so that the
// caller of a plug-in's function can tell why it failed. Plug-in functions run on their caller's
// thread: the texts are kept per thread, by the innermost holder; no lock.

#include <string>
#include <vector>

class PluginLogLines {
public:
    PluginLogLines();
    ~PluginLogLines();
    PluginLogLines(const PluginLogLines&) = delete;
    PluginLogLines& operator=(const PluginLogLines&) = delete;

    // The texts logged since this holder was made, in order.
    const std::vector<std::string>& Lines() const { return m_lines; }

    // Keeps what a plug-in logged (its second text; its first when the second is empty) for the
    // innermost holder of this thread; nothing when there is none.
    static void Keep(const char* text1, const char* text2);

private:
    std::vector<std::string> m_lines;
    PluginLogLines* m_outer;
};
