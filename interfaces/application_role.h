#pragma once
// What lower rooms may ask of a session's application role (office client, job server,
// replicator, web-server back end). The session's role object implements it; one session's
// threads use it, without a lock.

class IApplicationRole {
public:
    virtual bool IsOffice() const = 0;
    virtual bool IsReplicator() const = 0;
    virtual bool IsJobServer() const = 0;
    virtual bool IsWebServer() const = 0;
    // Stores the flag and writes JobServerRunning ("1"/"0", exported and read-only): the
    // dictionary's result, 0 when written.
    virtual int SetJobServerRunning(bool running) = 0;
    virtual bool IsJobServerRunning() const = 0;
    // Whether the entity type counts as engineering data: "QEL.DOC.ENG" or "QEL.PART" or a type
    // derived from either; false for a null type.
    virtual bool IsEngineeringDocType(const char* entityType) const = 0;
    // Whether LOCATION is set and equals the site name, case ignored.
    virtual bool IsLocation(const char* site) const = 0;

protected:
    ~IApplicationRole() = default;
};
