#include "platform/dbserver/connection_pool.h"

#include "platform/dbserver/database_location.h"
#include "platform/dbserver/personality.h"
#include "platform/dbserver/process_id.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace platform::dbserver {

namespace {

using Clock = std::chrono::steady_clock;

// Idle connections kept at most, and how long one waits before it is closed.
constexpr size_t kMaxIdle = 16;
// Addresses whose database files are remembered at most.
constexpr size_t kMaxLocated = 64;
constexpr std::chrono::seconds kIdleLifetime{60};

// What a pooled connection is bound to: the file's identity too, so that a database file made
// anew at the same path is never served by a connection to the old one; and the process that
// opened it, since a child made by fork must neither use nor close its parent's connections (they
// share the parent's open files and locks).
struct Binding {
    std::string key;
    dev_t device = 0;
    ino_t inode = 0;
    pid_t process = CurrentProcessId();
};

struct Idle {
    Binding binding;
    std::unique_ptr<ServerConnection> connection;
    Clock::time_point since;
};

// Appends the part with its length before it, so that joined parts cannot be mistaken for others.
void AppendKeyPart(std::string& key, std::string_view part) {
    char length[24];
    char* end = std::to_chars(length, length + sizeof length - 1, part.size()).ptr;
    *end++ = ':';
    key.append(length, end);
    key.append(part);
}

// What a request's database file is found from: the personality, the server and catalog, the
// login (a service's database is the user's) and the database root of the environment.
std::string AddressOf(const Personality& personality, const ConnectRequest& request) {
    const char* root = std::getenv("VANTREL_DATABASE_ROOT");
    std::string address;
    address.reserve(64 + request.data_source.size() + request.catalog.size() +
                    request.login.size() + (root ? std::strlen(root) : 0));
    AppendKeyPart(address, personality.name());
    AppendKeyPart(address, request.data_source);
    AppendKeyPart(address, request.catalog);
    AppendKeyPart(address, request.login);
    if (root)
        AppendKeyPart(address, root);
    else
        address += '-';
    return address;
}

std::string BindingKey(const Personality& personality, const DatabaseLocation& location,
                       const ConnectRequest& request) {
    std::string key;
    key.reserve(64 + location.file.size() + location.database.size() + request.data_source.size() +
                request.login.size());
    AppendKeyPart(key, personality.name());
    AppendKeyPart(key, location.file);
    AppendKeyPart(key, location.database);
    AppendKeyPart(key, request.data_source);
    AppendKeyPart(key, request.login);
    return key;
}

bool FileIdentity(const std::string& file, Binding& binding) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0)
        return false;
    binding.device = status.st_dev;
    binding.inode = status.st_ino;
    return true;
}

// Set when the process's pool is gone (at exit): connections let go later are simply closed.
std::atomic<bool> g_pool_closed{false};

class Pool {
public:
    ~Pool() {
        std::list<Idle> closing;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            g_pool_closed = true;
            LeaveForeign();
            closing.swap(m_idle);
        }
    }

    // The idle connection of the binding, if any; closes the connections that waited too long.
    std::unique_ptr<ServerConnection> Take(const Binding& binding) {
        std::list<Idle> expired;
        std::unique_ptr<ServerConnection> taken;
        const std::lock_guard<std::mutex> lock(m_mutex);
        LeaveForeign();
        Expire(expired);
        for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
            if (it->binding.key == binding.key && it->binding.device == binding.device &&
                it->binding.inode == binding.inode) {
                taken = std::move(it->connection);
                m_idle.erase(it);
                break;
            }
        }
        return taken;
    }

    // Where the address led the last time its file was found by its exact name.
    std::optional<DatabaseLocation> Located(const std::string& address) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_located.find(address);
        return found == m_located.end() ? std::nullopt : std::optional(found->second);
    }

    void Remember(const std::string& address, const DatabaseLocation& location) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_located.size() >= kMaxLocated)
            m_located.clear();
        m_located.insert_or_assign(address, location);
    }

    void Give(Binding binding, std::unique_ptr<ServerConnection> connection) {
        std::list<Idle> expired; // closed after the lock is let go
        const std::lock_guard<std::mutex> lock(m_mutex);
        LeaveForeign();
        Expire(expired);
        if (m_idle.size() >= kMaxIdle) {
            expired.splice(expired.end(), m_idle, std::prev(m_idle.end()));
        }
        m_idle.push_front(Idle{std::move(binding), std::move(connection), Clock::now()});
    }

private:
    // Drops, without closing them, the connections a parent process left in a child's copy of
    // the pool.
    void LeaveForeign() {
        const pid_t self = CurrentProcessId();
        for (auto it = m_idle.begin(); it != m_idle.end();) {
            if (it->binding.process == self) {
                ++it;
                continue;
            }
            [[maybe_unused]] ServerConnection* left = it->connection.release();
            it = m_idle.erase(it);
        }
    }

    // Moves the connections idle for too long to expired (the oldest are at the back).
    void Expire(std::list<Idle>& expired) {
        const Clock::time_point limit = Clock::now() - kIdleLifetime;
        while (!m_idle.empty() && m_idle.back().since < limit)
            expired.splice(expired.end(), m_idle, std::prev(m_idle.end()));
    }

    std::mutex m_mutex;
    std::list<Idle> m_idle; // guarded by m_mutex; most recently given back first
    std::unordered_map<std::string, DatabaseLocation> m_located; // guarded by m_mutex
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

void GiveBack(const Binding& binding, ServerConnection* connection) {
    if (binding.process != CurrentProcessId()) {
        // A parent's connection let go in a child: the parent still owns its files and locks.
        return;
    }
    std::unique_ptr<ServerConnection> owned(connection);
    if (g_pool_closed)
        return;
    try {
        if (owned->Suspend())
            ThePool().Give(binding, std::move(owned));
    } catch (...) {
        // A connection that cannot be given back is closed.
    }
}

} // namespace

std::shared_ptr<ServerConnection> OpenServerConnection(const ConnectRequest& request) {
    const Personality& personality = PersonalityOf(request.provider);
    Pool& pool = ThePool();
    // An idle connection to the file the address led to before serves while that file is still
    // the one at its path (a file of that exact name is what a new search finds first); else the
    // file is searched for anew.
    const std::string address = AddressOf(personality, request);
    std::optional<DatabaseLocation> location = pool.Located(address);
    Binding binding;
    bool identified = false;
    std::unique_ptr<ServerConnection> connection;
    if (location) {
        binding.key = BindingKey(personality, *location, request);
        identified = FileIdentity(location->file, binding);
        if (identified)
            connection = pool.Take(binding);
    }
    if (!connection) {
        location = personality.Locate(request);
        binding = Binding();
        binding.key = BindingKey(personality, *location, request);
        identified = FileIdentity(location->file, binding);
        if (identified) {
            connection = pool.Take(binding);
            if (location->exact_name)
                pool.Remember(address, *location);
        }
    }
    if (connection) {
        try {
            connection->Resume(request);
        } catch (...) {
            pool.Give(binding, std::move(connection));
            throw;
        }
    } else {
        connection = std::make_unique<ServerConnection>(request);
        // Pooled only when the file at the path was the same before and after the open.
        Binding after = binding;
        if (!identified || !FileIdentity(location->file, after) || after.device != binding.device ||
            after.inode != binding.inode)
            return std::shared_ptr<ServerConnection>(std::move(connection));
    }
    return std::shared_ptr<ServerConnection>(
        connection.release(), [binding](ServerConnection* given) { GiveBack(binding, given); });
}

} // namespace platform::dbserver
