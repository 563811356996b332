#pragma once
// Server sessions of a database file across processes (what MS SQL lists in sysprocesses): the
// session id (SPID, 51 to 32767) of each live connection, unique among the processes sharing the
// file and free when its connection or process ends, with its host, program and login. A
// SessionId is used by one thread; LiveSessions may run on any thread.

#include "platform/dbserver/server_datetime.h"

#include <string>
#include <vector>

namespace platform::dbserver {

struct SessionInfo {
    std::string host_name;    // the client's workstation; up to 128 characters are kept
    std::string program_name; // the client's application; likewise
    std::string login;        // likewise
};

struct LiveSession {
    int spid = 0;
    int host_process = 0; // the client's process id
    ServerTime login_time = 0;
    SessionInfo info;
};

class SessionId {
public:
    // Takes the lowest free id of the database file and records the session; throws ServerError
    // when no id is free or the session file cannot be opened or written.
    SessionId(const std::string& database_file, const SessionInfo& info);
    ~SessionId();
    SessionId(const SessionId&) = delete;
    SessionId& operator=(const SessionId&) = delete;

    // 0 between End and the next Begin.
    int value() const { return m_value; }
    // Ends the session and frees its id, keeping the session file open for a later Begin.
    void End();
    // Starts a new session (the lowest free id) after End; throws as the constructor does, and
    // leaves the session ended then.
    void Begin(const SessionInfo& info);
    // For a pooled connection, as a server keeps a pooled session: Pause unlists the session
    // while its connection waits idle, keeping its id for no other connection; Resume lists it
    // again under the same id with the next user's host and program, claiming nothing. Resume
    // throws as Begin does when the session cannot be recorded, and leaves it paused then.
    void Pause();
    void Resume(const SessionInfo& info);

private:
    // Records the session of the id, which this session holds; throws when it cannot.
    void WriteRecord(int id, const SessionInfo& info);
    void EmptySlot();
    // Maps the pages of the file that hold the slot of the id, once a record of the id was
    // written there; a failed mapping leaves the slot to writes to the file.
    void MapSlot(int id);
    void Unmap();

    std::string m_file; // the session file
    int m_fd = -1;
    int m_value = 0;
    // The pages holding the slot of m_mapped_id, mapped shared (null: none): the next records of
    // that id are written there without a system call.
    void* m_map = nullptr;
    size_t m_map_length = 0;
    int m_mapped_id = 0;
};

// The sessions of live connections to the database file, by id.
std::vector<LiveSession> LiveSessions(const std::string& database_file);

} // namespace platform::dbserver
