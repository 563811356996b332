/*
 * Keeps the menu commands in a vector whose positions give the ids, with a map from group and key
 * back to each id. Registration looks a command up under the reader lock and takes the writer lock
 * only to append a record, fill an empty field or set the tooltip flag. The two locks are taken
 * one after the other, not nested, so what was seen under the first is tested again under the
 * second.
 */
#include "types/menu_commands.h"

#include "platform/os/tooltip_store.h"

namespace {

bool IsEmptyText(const char* text) {
    return text == nullptr || *text == '\0';
}

// The key under which the command index keeps a command: the command alone, or the command, a
// line feed and the argument.
std::string CommandKey(const char* command, const char* argument) {
    // The command must not be null here; the callers turn away null and empty ones first. Command
    // "open" with argument "a" gives "open", a line feed and "a"; a null and an empty argument
    // both give plain "open".
    std::string key = command;
    if (!IsEmptyText(argument)) {
        key += '\n';
        key += argument;
    }
    return key;
}

// Whether the registration would fill the record's empty text or bitmap name.
bool WouldFill(const CTWydCommand<char>& record, const MenuCommandDesc& desc) {
    // Tests the same conditions as Fill, so that the writer lock is taken only when there is
    // something to store; a change to one must go into the other.
    return (!IsEmptyText(desc.text) && record.m_text.empty()) ||
           (!IsEmptyText(desc.bitmap) && record.m_bitmapName.empty());
}

void Fill(CTWydCommand<char>& record, const MenuCommandDesc& desc) {
    if (!IsEmptyText(desc.text) && record.m_text.empty())
        record.m_text = desc.text;
    if (!IsEmptyText(desc.bitmap) && record.m_bitmapName.empty())
        record.m_bitmapName = desc.bitmap;
}

} // namespace

CTMenuCommands<char>::CTMenuCommands(ISession* owner, const char* lockName)
    : m_owner(owner), m_lock(lockName) {}

CTMenuCommands<char>::~CTMenuCommands() = default;

CTWydCommand<char>* CTMenuCommands<char>::GetCommandAt(int id) const {
    // Turns away 0 and negative ids before the cast to an unsigned index; id 1026 gives index 2.
    if (id < kFirstCommandId)
        return nullptr;
    const auto index = static_cast<std::size_t>(id - kFirstCommandId);
    return index < m_commands.size() ? m_commands[index].get() : nullptr;
}

CTWydCommand<char>* CTMenuCommands<char>::GetCommand(int id) {
    multiple_reader_guard reading(&m_lock);
    return GetCommandAt(id);
}

int CTMenuCommands<char>::LookupCommandId(const char* group, const char* command,
                                          const char* argument) const {
    if (IsEmptyText(command))
        return -1;
    const auto groupEntry = m_commandIndex.find(group != nullptr ? group : "");
    if (groupEntry == m_commandIndex.end())
        return -1;
    const auto keyEntry = groupEntry->second.find(CommandKey(command, argument));
    return keyEntry == groupEntry->second.end() ? -1 : keyEntry->second;
}

int CTMenuCommands<char>::FindCommandId(const char* group, const char* command,
                                        const char* argument) {
    multiple_reader_guard reading(&m_lock);
    return LookupCommandId(group, command, argument);
}

int CTMenuCommands<char>::AppendCommand(const std::string& command, const std::string& argument) {
    auto record = std::make_unique<CTWydCommand<char>>();
    record->m_command = command;
    record->m_argument = argument;
    // Growth of the vector moves only the owning pointers, so record addresses already handed out
    // stay good.
    m_commands.push_back(std::move(record));
    return kFirstCommandId + static_cast<int>(m_commands.size() - 1);
}

int CTMenuCommands<char>::RegisterCommand(const MenuCommandDesc& desc, int id) {
    if (IsEmptyText(desc.command))
        return -1;
    // An unknown command comes back as -1 and so enters the registering branch below.
    if (id == 0)
        id = FindCommandId(desc.group, desc.command, desc.argument);
    if (id < 0) {
        single_writer_guard writing(&m_lock);
        // Another thread may have registered the command since the lookup.
        id = LookupCommandId(desc.group, desc.command, desc.argument);
        if (id < 0) {
            id = AppendCommand(desc.command, IsEmptyText(desc.argument) ? "" : desc.argument);
            m_commandIndex[desc.group != nullptr ? desc.group : ""]
                          [CommandKey(desc.command, desc.argument)] = id;
        }
        // Also runs for a record that another thread has just added, so this caller's texts can
        // still fill its gaps.
        Fill(*GetCommandAt(id), desc);
    } else {
        bool fill = false;
        {
            multiple_reader_guard reading(&m_lock);
            const CTWydCommand<char>* record = GetCommandAt(id);
            if (record == nullptr)
                return -1;
            fill = WouldFill(*record, desc);
        }
        // The reader lock ended with the block above. Another thread may fill the record before
        // the writer lock is granted; Fill tests for empty again, so the first value stays.
        if (fill) {
            single_writer_guard writing(&m_lock);
            Fill(*GetCommandAt(id), desc);
        }
    }

    // The tooltip goes to the calling thread's store; the first one for an id is kept.
    if (IsEmptyText(desc.tooltip) || HasToolTip(id))
        return id;
    if (platform::os::FindThreadToolTip(id).has_value())
        return id;
    platform::os::AddThreadToolTip(id, desc.tooltip);
    single_writer_guard writing(&m_lock);
    GetCommandAt(id)->m_toolTipRegistered = 1;
    return id;
}

bool CTMenuCommands<char>::HasToolTip(int id) {
    multiple_reader_guard reading(&m_lock);
    const CTWydCommand<char>* record = GetCommandAt(id);
    return record != nullptr && record->m_toolTipRegistered != 0;
}
