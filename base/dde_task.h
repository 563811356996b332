#pragma once
// Task detection: whether a DDE service answers ("dde:"), a window title matches ("tit:"; the
// server has no windows, so never) or a process of an executable runs ("exe:" or no prefix). DDE
// is asked of the session's client. When the process list cannot be read, the executable test
// asks the DDE service that the process-wide DdeTaskTable names for the executable, built once
// from the registry's document classes and the ini section "NT taskrunning". Any thread: the
// table and its log flag are guarded by the table's mutex, which is not held while the client
// is asked.

#include "platform/com/win_types.h"

#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class IniFile;

// What the task detection uses of a user session.
struct TaskSession {
    // The session's client command (ISession::UICommand with no folder, selection or record
    // buffer): the client's answer, -1 without a client or on failure. Empty: no client.
    std::function<LONG(const char* command, const char* argument)> uiCommand;
    // The session's ini file, or null.
    IniFile* ini = nullptr;
};

// The DDE programs: executable file name, DDE service and topic.
class DdeTaskTable {
public:
    struct Program {
        std::string exe;
        std::string service;
        std::string topic;
    };

    DdeTaskTable() = default;
    DdeTaskTable(const DdeTaskTable&) = delete;
    DdeTaskTable& operator=(const DdeTaskTable&) = delete;

    // The process-wide table.
    static DdeTaskTable& Instance();

    // Builds the table once: from the registry, then from the ini file (null: no ini rows). The
    // built-in rows of "NT taskrunning" are put into the loaded ini where it lacks their keys.
    void Build(IniFile* ini);
    // Forgets the table; the next Build makes it anew.
    void Free();
    // Copies of the programs whose exe is the name (case ignored, "/" equal to "\").
    std::vector<Program> ProgramsOf(const char* exe);
    // Writes every program to the stream: "%s: Service=\"%s\"; Topic=\"%s\"\n".
    void Dump(std::FILE* stream);

private:
    void AddFromRegistry();
    void AddFromIni(IniFile& ini);
    bool Holds(const Program& program) const;
    // One line of "./progdde.log" (when the debug word asks for it).
    void Log(int indent, const std::string& subject, const Program* program,
             const std::string& note);

    std::mutex m_mutex;                            // guards the two below
    std::optional<std::vector<Program>> m_records; // none until built
    bool m_logStartPending = true;
};

// 1 when the task runs, else 0 (an empty text, or a failed test).
int task_running(const TaskSession* session, const char* task);
// 1 when the client reports that the DDE service answers on the topic ("System" for null); 0
// otherwise, and without asking for an empty service or without a session.
int dde_serv_exist(const TaskSession* session, const char* service, const char* topic);
// Builds the table on first use (with the session's ini file), then asks the DDE service of each
// program of that exe until one answers: 1, else 0. The name "~~~.~~~" instead writes the table
// to "~~~~~~.txt" in the current directory and gives 0.
int dde_exe_running(DdeTaskTable* table, const TaskSession* session, const char* exe);
