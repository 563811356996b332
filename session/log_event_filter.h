#pragma once
// CLogEventFilter: which events of a session are written to the event log. It maps event names
// (case-sensitive) to ids and ids to their enabled state, holds the master switch (off for good
// once the log folder is missing) and the write depth that keeps a session from writing a log
// row while it writes one. One session's member; no lock.

#include "interfaces/session_data.h"

#include <map>
#include <string>

class CVANTRELUser;

class CLogEventFilter {
public:
    // The built-in events (interfaces/session_data.h), registered by the constructor.
    using enum LogEvent::BuiltIn;
    // Ids given to new names start after this one.
    static constexpr int kLastBuiltInId = 2000;

    CLogEventFilter();

    // Enters the id and name in the maps (an entry already there is overwritten); the id.
    int AddEvent(int id, const std::string& name, bool enabled);
    // The id of the name (exact match), 0 when it has none.
    int FindEventId(const std::string& name) const;
    // The id of a known name; a new name gets the next id (2001 onward) and the default state.
    int GetOrAddEventId(const std::string& name);
    // Sets the state of the name's id, adding the name first when it is new; true.
    bool SetEnabled(const std::string& name, bool enabled);
    // The id's state; false for an id without an entry.
    bool IsEnabled(int id) const;
    // The id's name, "unknown" for an id without an entry.
    std::string GetEventName(int id) const;

    // Reads the configuration component "LogEvents" of the session: its own attribute "Default"
    // sets the state of every event known so far and of new names; each other own attribute (name
    // upper-cased) sets its event. Blank names or values are skipped. Without the component, or
    // when it cannot be read, the state stays as it was.
    void Load(CVANTRELUser& session);

    // The write depth: TryEnterWrite succeeds only at depth 0 and sets it to 1; LeaveWrite lowers
    // a depth above 0; IsWriting is true while the depth is not 0.
    bool TryEnterWrite();
    void LeaveWrite();
    bool IsWriting() const { return m_writeDepth != 0; }

    // The master switch: on until SwitchLoggingOff, never on again.
    bool IsLoggingOn() const { return m_loggingOn; }
    void SwitchLoggingOff() { m_loggingOn = false; }

    // The state of events the configuration does not name.
    bool IsDefaultEnabled() const { return m_defaultEnabled; }

    // The value rules of the configuration: for "Default" leading white space is skipped, a
    // leading digit is read as a number (above 0 enables), "true" enables and "false" disables
    // (case ignored), any other text leaves it enabled. For an event a leading digit is read as a
    // number, "true" (case ignored) enables and any other text disables.
    static bool ParseDefaultValue(const std::string& value);
    static bool ParseEventValue(const std::string& value);

private:
    bool m_loggingOn = true;
    std::map<std::string, int> m_nameToId;
    std::map<int, bool> m_idToEnabled;
    std::map<int, std::string> m_idToName;
    int m_lastId = kLastBuiltInId;
    bool m_defaultEnabled = true;
    int m_writeDepth = 0;
};
