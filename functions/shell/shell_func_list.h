#pragma once
// CShellFuncList, the session's ___Shell command table: the word-syntax and the parenthesis-syntax
// commands, each by lower-case name in byte order, and the session they run for. It owns its
// commands. One table per session, used on that session's calling thread; nothing here locks.

#include "functions/shell/shell_func.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

struct ISession;

class CShellFuncList {
public:
    // The result of Execute for a text that names no command.
    static constexpr int kNoCommand = 99;

    // The table of the session (may be null) with the built-in commands.
    explicit CShellFuncList(ISession* session);
    virtual ~CShellFuncList();
    CShellFuncList(const CShellFuncList&) = delete;
    CShellFuncList& operator=(const CShellFuncList&) = delete;

    // The command of a command text, or null (also for a blank text): the first token of the text
    // (the script tokenizer, after lower-casing) is the name, looked up among the
    // parenthesis-syntax commands when the next token is a single "(", else among the word-syntax
    // ones.
    virtual CShellFunc* Find(const char* command);
    // The found command's Execute with the same text; 99 when Find finds none.
    virtual int Execute(const char* command);

    // Takes the command into the map of its syntax under its name, replacing (and deleting) one
    // of the same name: 0; -1 for no command.
    int Add(std::unique_ptr<CShellFunc> command);
    ISession* GetUser() const { return m_session; }
    void SetUser(ISession* session) { m_session = session; }
    // The message text of an id from the session's text dictionary; the id without a session.
    std::string GetText(const char* id) const;
    // Writes "\nList of ___Shell - Functions\n" and one line per command, the word-syntax ones
    // first, each map in name order: 0; -1 for no stream.
    int Print(FILE* stream) const;
    // Print into the file (replaced): 0; -1 when it cannot be opened.
    int DumpToFile(const char* path) const;

private:
    using Commands = std::map<std::string, std::unique_ptr<CShellFunc>>;
    Commands m_wordCommands;
    Commands m_parenthesisCommands;
    ISession* m_session;
};
