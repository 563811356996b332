#pragma once
// A named mutex as programs announce themselves with one: a name that one holder keeps, shared by
// every process of this user and every session of a process. Creating it while another holder
// (another process, or another handle in this one) keeps the name reports that it already exists;
// closing the handle gives the name back, and a holder that dies gives it back with its process.
// Any thread; one handle belongs to its creator.

#include <memory>
#include <string>

namespace platform::os {

class NamedMutex {
public:
    enum class Created {
        kHeld,          // the handle keeps the name now
        kAlreadyExists, // another holder keeps it; no handle
        kFailed,        // the name cannot be used or the lock object not made (errno tells why)
    };

    // A handle that keeps the name when it was free; null otherwise, with the reason in how.
    static std::unique_ptr<NamedMutex> Create(const std::string& name, Created& how);
    // Gives the name back.
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

private:
    NamedMutex(int fd, std::string objectName);

    int m_fd;
    std::string m_objectName;
};

} // namespace platform::os
