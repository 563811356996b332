#pragma once
// The session's menu command table: hands out command ids from 1024 upwards, one per distinct
// (group, command, argument), and reads the accelerator file. Lookups take the table's named lock
// for reading, registrations for writing; records never move or go away while the table lives, so
// a record from GetCommand stays valid while other threads register (its text and bitmap name
// may be filled once, under the writer lock).

#include "base/swmrg.h"
#include "types/menu_command_desc.h"
#include "types/wyd_command.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct ISession;

template <class T> class CTMenuCommands;

template <> class CTMenuCommands<char> {
public:
    // An empty table of the session (not owned) with its lock made under lockName (null: a lock
    // private to the process).
    CTMenuCommands(ISession* owner, const char* lockName);
    virtual ~CTMenuCommands();
    CTMenuCommands(const CTMenuCommands&) = delete;
    CTMenuCommands& operator=(const CTMenuCommands&) = delete;

    int GetFirstCommandId() const { return kFirstCommandId; }
    CSWMRG* GetLock() { return &m_lock; }

    // The record of the id, or null outside the table. GetCommandAt takes no lock (the caller
    // holds it); GetCommand takes the reader lock.
    CTWydCommand<char>* GetCommandAt(int id) const;
    CTWydCommand<char>* GetCommand(int id);

    // The id registered for the command in the group (null group: empty), or -1 for a null or
    // empty command or one not registered. LookupCommandId takes no lock; FindCommandId takes the
    // reader lock.
    int LookupCommandId(const char* group, const char* command, const char* argument) const;
    int FindCommandId(const char* group, const char* command, const char* argument);

    // Registers the item: id 0 looks the command up first, a negative id means not registered,
    // a positive id names a record of the table. Returns the command's id; -1 (nothing
    // registered) for a null or empty command or a positive id outside the table. The first text,
    // bitmap name and tooltip given for a command are the ones kept.
    int RegisterCommand(const MenuCommandDesc& desc, int id);

    // Whether a tooltip was registered for the id (reader lock); false outside the table.
    bool HasToolTip(int id);

    // Binds the key combinations of the accelerator file to commands, one record each in the
    // order their combinations first appear. A file that cannot be opened is passed over
    // silently; a read error or an invalid line is logged (code 12345) and makes no record.
    void ReadAcceleratorFile(const char* path);

    // The accelerator code of a key text: ACCEL flags (FVIRTKEY always) in bits 16-23, the
    // virtual key in bits 0-15. Throws std::invalid_argument for an invalid text.
    static std::uint32_t ParseAccelKeys(const char* keyText);

private:
    static constexpr int kFirstCommandId = 1024;

    // Appends an empty record with the command and argument; the writer lock is held.
    int AppendCommand(const std::string& command, const std::string& argument);

    std::map<std::uint32_t, int> m_acceleratorTable;             // accelerator code -> record index
    std::vector<std::unique_ptr<CTWydCommand<char>>> m_commands; // record i has id 1024 + i
    std::map<std::string, std::map<std::string, int>> m_commandIndex; // group -> key -> id
    [[maybe_unused]] ISession* m_owner;                               // the session; not owned
    CSWMRG m_lock; // declared last: closed first by the destructor
};

class CMenuCommands : public CTMenuCommands<char> {
public:
    CMenuCommands(ISession* owner, const char* lockName) : CTMenuCommands(owner, lockName) {}
};
