#pragma once
// Test support of the configuration store tests: a fresh database of either personality whose
// configuration table holds only the profiles below (the set-up tool's rows are removed), rows
// written with chosen keys, the table read back as paths, and loaded configurations.
// Profiles: GLOBAL (2) <- GROUP:STAFF (3) <- USER:ANN (4) and USER:BOB (5).

#include "configuration/configuration.h"
#include "profile_table.h"

#include <memory>
#include <string>
#include <vector>

class CConfigComponent;

namespace cfgtest {

inline constexpr int kGlobal = 2;
inline constexpr int kStaff = 3;
inline constexpr int kAnn = 4;
inline constexpr int kBob = 5;

class StoreTable {
public:
    explicit StoreTable(bool oracle = false);

    ProfileTable& table() { return m_table; }
    // A row with the given key; the value "NULL" writes NULL.
    void Row(double key, int profile, const std::string& type, const std::string& name,
             const std::string& value, double parent);
    // The global tree /Root/QEL:vuv/Folders with keys 10, 11 and 12.
    void GlobalTree();
    // Every row of a profile from 2 up, as "<profile> <TYPE> <path>" with "=<value>" for
    // attributes; the path runs from the root's name along PARENT ("?" for an unknown parent).
    // Sorted; a duplicated row shows twice.
    std::vector<std::string> Rows();
    // A configuration initialised on the table and loaded for the profile; null when either
    // fails.
    std::unique_ptr<Configuration> Open(const std::string& profile);

private:
    ProfileTable m_table;
};

// The visible tree of the layer below the component, one line per component ("/a/b") and
// attribute ("/a/b@name=value"), supers ignored, sorted.
std::vector<std::string> Describe(CConfigComponent* component, int layer);

// Runs a statement on the database file directly, beside the server layer (triggers).
void RunOnFile(const std::string& file, const std::string& statement);
// Widens NAME and VALUE of the configuration table in the database file (to 200 and 500
// characters, rows kept), so that rows longer than the reader keeps can be written.
void WidenConfigurationTable(const std::string& file);

} // namespace cfgtest
