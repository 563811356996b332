#pragma once
// Server session ids (what MS SQL calls the SPID): a number from 51 to 32767, unique among the
// live connections of every process that shares a database file, free again as soon as its
// connection closes or its process ends. Each id is a byte lock (an open-file-description lock)
// on the file "<database>-sessions" beside the database. A SessionId is used by one thread.

#include <string>

namespace platform::dbserver {

class SessionId {
public:
    // Takes the lowest free id of the database file; throws ServerError when none is free or
    // the lock file cannot be opened.
    explicit SessionId(const std::string& database_file);
    ~SessionId();
    SessionId(const SessionId&) = delete;
    SessionId& operator=(const SessionId&) = delete;

    int value() const { return m_value; }

private:
    int m_fd = -1;
    int m_value = 0;
};

} // namespace platform::dbserver
