#pragma once
// Cuts an argument text into argc/argv with the executable's path as argument 0. The object owns
// every text and the vector it hands out; they stay valid until the next Split, Clear or the
// object's end. One object belongs to one thread.

#include <vector>

class SplitCmdLine {
public:
    // All members empty (argc 0, no vector).
    SplitCmdLine();
    // Splits text at once.
    explicit SplitCmdLine(const char* text);
    virtual ~SplitCmdLine();
    SplitCmdLine(const SplitCmdLine&) = delete;
    SplitCmdLine& operator=(const SplitCmdLine&) = delete;

    // Discards the previous result and splits text. A leading executable path (quoted or not,
    // compared as a path without regard to case) is not an argument; arguments are separated
    // by white space, and quotes or brackets hold one argument together.
    void Split(const char* text);
    // Frees the vector and the texts and empties all members.
    void Clear();

    // The number of arguments, argument 0 included (at least 1 after Split).
    int GetArgc() const { return m_argc; }
    // argc arguments followed by null; argument 0 is the executable path; null before Split.
    char** GetArgv() { return m_argv.empty() ? nullptr : m_argv.data(); }
    // The full path of the executable (at most 299 characters).
    const char* GetExePath() const { return m_exePath; }
    // The executable path in double quotes, then a blank and the arguments when there are any.
    const char* GetCommandLine() const { return m_commandLine; }
    // The first argument inside the command line (its end when there is none).
    const char* GetArgStart() const { return m_argStart; }

private:
    char* m_arguments = nullptr; // heap copy of the arguments; argv points into it
    char* m_exePath = nullptr;
    char* m_commandLine = nullptr;
    const char* m_argStart = nullptr;
    int m_argc = 0;
    std::vector<char*> m_argv;
};
