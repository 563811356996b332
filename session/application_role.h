#pragma once
// A session's application role: office client, job server, replicator and web-server back end,
// decided once by Init from the start options, the client executable's name and the user's
// office settings, and published as read-only session variables and four condition functions.
// One object per session, owned by it and used on the session's threads; it has no lock.

#include "interfaces/application_role.h"

#include <string>

class CVANTRELUser;

class CApplicationRole : public IApplicationRole {
public:
    // All flags false; the session is not owned.
    explicit CApplicationRole(CVANTRELUser* session);
    virtual ~CApplicationRole();
    CApplicationRole(const CApplicationRole&) = delete;
    CApplicationRole& operator=(const CApplicationRole&) = delete;

    // Decides the role from the start-option line (the quoted module path, then the options):
    // the role switches "-office", "-jobserver", "-repl" and "-web" (a later one wins, conflicts
    // are logged with 2050), the executable's name when there are no options, then
    // FORCE_OFFICE_USER or FORCE_OFFICE_GROUP. Writes IsJobServer, IsOffice, IsReplicator and
    // isWebServer as read-only "1"/"0" and registers the functions isJobServer(), isOffice(),
    // isReplicator() and isWebServer().
    void Init(const char* startOptionLine);

    bool IsOffice() const override { return m_office; }
    bool IsReplicator() const override { return m_replicator; }
    bool IsJobServer() const override { return m_jobServer; }
    bool IsWebServer() const override { return m_webServer; }

    // Stores the flag and writes JobServerRunning ("1"/"0", exported and read-only, even over a
    // read-only value): the dictionary's result, 0 when written.
    int SetJobServerRunning(bool running) override;
    bool IsJobServerRunning() const override { return m_jobServerRunning; }
    // Whether the entity type counts as engineering data: "QEL.DOC.ENG" or "QEL.PART" or a type
    // derived from either (the session's entity-type hierarchy); false for a null type.
    bool IsEngineeringDocType(const char* entityType) const override;
    // Whether LOCATION is set and equals the site name, case ignored.
    bool IsLocation(const char* site) const override;

private:
    // The role switches of the option words; which of the three exclusive switches occurred.
    struct SwitchesSeen {
        bool office = false;
        bool jobServer = false;
        bool replicator = false;
    };
    SwitchesSeen ApplySwitches(char** words, int count);
    void ApplyExecutableName(const char* executable);
    void ApplyForcedOffice();
    void Publish();

    bool m_office = false;
    bool m_replicator = false;
    bool m_jobServer = false;
    bool m_webServer = false;
    bool m_jobServerRunning = false;
    CVANTRELUser* m_session; // not owned
};
