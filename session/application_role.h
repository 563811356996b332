#pragma once
// A session's application role: office client, job server, replicator and web-server back end,
// decided once by Init from the start options, the client executable's name and the user's
// office settings, and published as read-only session variables and four condition functions.
// The role also loads the optional OEM extension module for its session (session/oem_module.cpp)
// and unloads it when it goes. One object per session, owned by it and used on the session's
// threads; it has no lock.

#include "interfaces/application_role.h"
#include "interfaces/oem_extension.h"
#include "platform/com/win_types.h"

#include <cstdint>
#include <string>

class CVANTRELUser;

class CApplicationRole : public IApplicationRole {
public:
    // All flags false, no OEM module; the session is not owned.
    explicit CApplicationRole(CVANTRELUser* session);
    // Unloads the OEM module when one is loaded.
    virtual ~CApplicationRole();
    CApplicationRole(const CApplicationRole&) = delete;
    CApplicationRole& operator=(const CApplicationRole&) = delete;

    // Decides the role from the start-option line (the quoted module path, then the options):
    // the role switches "-office", "-jobserver", "-repl" and "-web" (a later one wins, conflicts
    // are logged with 2050), the executable's name when there are no options, then
    // FORCE_OFFICE_USER or FORCE_OFFICE_GROUP. Writes IsJobServer, IsOffice, IsReplicator and
    // isWebServer as read-only "1"/"0" and registers the functions isJobServer(), isOffice(),
    // isReplicator() and isWebServer(). Loads the OEM module (LoadOemDll) before it publishes.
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

    // The OEM extension module: "OEMVANTREL.so" in the client program's folder (VTLEXE). 0.
    // VANTREL_OEM_DLL_FileName is emptied; a module that loads and answers OEM_id with a valid
    // reply (ParseOemReply; plain or in the cipher's text form, read to 1023 characters) stays
    // loaded and its path becomes VANTREL_OEM_DLL_FileName, read-only and exported. Else it is
    // unloaded at once: "<path> invalid!" with code 0 when it has no OEM_id, with code 1 for a
    // reply that is missing, blank or invalid; an exception out of OEM_id is logged with code 1
    // first. A file that does not load is no module, without a message. Only C++ exceptions of
    // the module are caught: any other fault ends the process.
    int LoadOemDll();
    // Reads the reply's words (the text is split in place): 0 valid, the counts taken from words
    // 6 to 10 (a missing or blank word leaves its count); -1 the first word is not 550 (nothing
    // else read); -2 no eleventh word beginning with "QELOEM", all counts 0 again.
    int ParseOemReply(char* reply);
    std::int32_t GetOemRelationshipCount() const override;
    // Rules are read to 1023 characters; an exception out of the module is logged with code 1
    // and gives the result reached.
    int GetOemRelationship(int index, const char** relationshipId, const char** firstType,
                           const char** secondType) override;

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
    HMODULE m_oemModule = nullptr;
    OemIdFunction m_oemId = nullptr;
    // The counts of words 6 to 10 of the module's reply; the third is the number of rules.
    std::int32_t m_oemCounts[5] = {};
};
