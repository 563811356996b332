#pragma once
// The demo databases and sessions of the demonstration session: a database made by the set-up
// tool's library function in a folder of the current directory, and a session on its ini file
// with the default connection entry as the login makes it, opened by a handle. The session owns
// the entry; the caller owns the handle. And a public function called in a session, its answer
// printed.

#include "platform/com/com_ptr.h"
#include "tools/database_setup.h"

#include <memory>
#include <optional>
#include <string>

class CConnectionBase;
struct IRecordBuffer;
class CVANTRELUser;
class CVantrelConnection;
struct VTL_DB_WD;

// A new demo database in the folder, with the installation's key file (its paths are the file
// system's, UTF-8): an Oracle one when oracle
// is set, with that demo user when one is named, with the demo configuration (types and menu)
// when asked; none, with the reason printed, when it cannot be made.
std::optional<tools::DatabaseSetupResult> MakeDemoDatabase(const std::string& folder,
                                                           bool oracle = false,
                                                           const std::string& demoUser = "",
                                                           bool demoConfiguration = false);

// The folder of the database's ini file as the system names it (code page 1252): the
// installation folder that the demo's sessions are given (VTLETC).
std::string DemoInstallationFolder(const tools::DatabaseSetupResult& made);
// The start option that gives the sessions that folder (-DVTLETC=...): the folder as data, its
// "$" doubled, as the environment expands the references of a statement it sets, in single
// quotes, or in double quotes when it holds a single one.
std::string DemoInstallationOption(const tools::DatabaseSetupResult& made);

// A new client session of the database's demo user, logged in on its ini file (named by its
// folder in the start options, followed by the further options); null, with the failure printed,
// when the login fails.
CComPtr<CVANTRELUser> LogInDemoUser(const tools::DatabaseSetupResult& made,
                                    const std::string& options = "");

// A session of the demo user on a new demo database with the demo configuration in the folder,
// whose DEMO_DOCUMENT holds Valve (key 1, price 5), Pump (2, 10) and Axle (3, 0.5); null, with
// the reason printed, when a step fails.
CComPtr<CVANTRELUser> LogInOnDemoDocuments(const std::string& folder);

// The element of that name in the demo folder ELEMENT, or null.
CComPtr<IRecordBuffer> DemoElement(CVANTRELUser& session, const std::string& name);

// Calls the session's public function in the context and prints "name argument -> answer"; the
// answer.
int ShowCall(CVANTRELUser& session, VTL_DB_WD& context, const char* name,
             const std::string& argument);

// Gives the session the ini file (the set-up's path, UTF-8) and its default connection entry, read
// as the login's connect reads it; the entry, or null when it cannot be made.
CConnectionBase* OpenDemoSession(CVANTRELUser& session, const std::string& iniFile);

// As OpenDemoSession, with the entry's connection opened by a new handle and the entry's
// first-use checks of the system objects run; null, with the reason printed, when the entry
// cannot be made or its connection cannot be opened.
CConnectionBase* ConnectDemoSession(CVANTRELUser& session, const std::string& iniFile,
                                    std::unique_ptr<CVantrelConnection>& handle);

// A new client session and the handle of its open default connection.
struct DemoConnection {
    CComPtr<CVANTRELUser> session;
    std::unique_ptr<CVantrelConnection> handle;
};

// A new client session connected as by ConnectDemoSession to a new demo database made as by
// MakeDemoDatabase; none, with the reason printed, when either step fails.
std::optional<DemoConnection> ConnectNewDemoDatabase(const std::string& folder,
                                                     bool oracle = false);
