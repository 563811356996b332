#pragma once
// CShellFunc, the base of every command of the session's ___Shell command table: its name (lower
// case), its syntax (name(arguments) or name arguments) and the way to the table's session. A
// command belongs to one table, which deletes it; it runs on the thread of its session's caller.

#include <cstdio>
#include <optional>
#include <string>

class CShellFuncList;
struct ISession;

class CShellFunc {
public:
    // Keeps the name lower-cased (null as empty), the syntax and the owning table (may be null).
    CShellFunc(CShellFuncList* list, const char* name, bool parenthesisSyntax);
    virtual ~CShellFunc();
    CShellFunc(const CShellFunc&) = delete;
    CShellFunc& operator=(const CShellFunc&) = delete;

    // Runs the command; command is the whole command text beginning with the name.
    virtual int Execute(const char* command) = 0;

    bool HasParenSyntax() const { return m_parenthesisSyntax; }
    const char* GetName() const { return m_name.c_str(); }
    int GetNameLength() const { return m_nameLength; }
    // The owning table's session; null without one.
    ISession* GetUser() const;
    // The message text of an id from the session's text dictionary; the id without a session.
    std::string GetText(const char* id) const;
    // The arguments of the command text: the position after the leading blanks and the name (word
    // syntax: the arguments are the rest). Parenthesis syntax: arguments is first set to none;
    // from the first non-blank character after the name (the "(") its matching ")" is looked for,
    // nesting counted; when found and the parentheses hold more than blanks, arguments is the text
    // between them trimmed of blanks at both ends; the position after the ")" is returned (the
    // position after the name when there is no ")").
    const char* GetArguments(const char* command, std::optional<std::string>& arguments) const;
    // Writes "name(...)" (parenthesis syntax), "name ..." (word syntax) or "???" (no name), then
    // "\n": 0; -1 for no stream.
    int Print(FILE* stream) const;

private:
    bool m_parenthesisSyntax;
    int m_nameLength;
    std::string m_name;
    CShellFuncList* m_list;
};
