#pragma once
// What the session offers lower rooms about its user: the ids and names the login fills, the
// groups and administrator membership, the kernel-rights counter that record rights checks
// read, the application role and the automatic-login id. Implemented by the session.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class IApplicationRole;
struct VTL_DB_WD;

class ISessionIdentity {
public:
    // The session's user id, full user name, active group and stored password cipher text;
    // empty until the login fills them.
    virtual std::string& GetUserIDRef() = 0;
    virtual std::string& GetFullUserNameRef() = 0;
    virtual std::string& GetActiveGroupRef() = 0;
    virtual std::string& GetUserPasswordRef() = 0;
    // Store the value and publish it as the session variable the login names (USERID,
    // FULL_USERNAME, ACTIVE_GROUP); the password is kept as given (a cipher text).
    virtual void SetUserID(const char16_t* userId) = 0;
    virtual void SetFullUserName(const char16_t* name) = 0;
    virtual void SetActiveGroup(const char16_t* group) = 0;
    virtual void SetUserPassword(const char* password) = 0;
    // Whether ALL_GROUPS contains ADMINISTRATORS.
    virtual bool IsAdministrator() const = 0;
    // Appends the parts of ALL_GROUPS between its "." to the list; the list's size afterwards.
    virtual int GetAllGroupsList(std::vector<std::string>& groups) const = 0;
    // Whether one of the names (separated by ",", ".", ";" or blanks; case ignored) is one of the
    // user's groups; false for a null or empty text.
    virtual bool IsInGroup(const char* names) const = 0;
    // The counter of living KernelRights guards (base/kernel_rights.h); while it is above 0 the
    // record rights checks grant everything.
    virtual std::atomic<int>* GetKernelRightsCounter() = 0;
    virtual bool HasKernelRights() const = 0;
    // Sets OWNER, OWNER_GROUP and WORLD_GROUP of the context's record (empty texts leave them)
    // and sets and clears the RIGHTS bits of the masks, each change allowed by its right on the
    // entity type; writes the record unless kernel rights are raised, when the caller writes it.
    // 0 done; 1 to 3 a missing O, G or A right; 4 a field could not be set; -1 the write failed.
    [[nodiscard]] virtual int setRights(VTL_DB_WD* context, const char* owner,
                                        const char* ownerGroup, const char* worldGroup,
                                        std::uint32_t setMask, std::uint32_t clearMask) = 0;
    // The session's application role, or null before the start-up environment made it.
    virtual IApplicationRole* GetApplicationRole() const = 0;
    // The automatic-login id of the session's login, a token that a restarted client hands back
    // to log in again: 0 with the token, any other value when none can be built (token unchanged).
    virtual int GetAutologinID(std::string& token) = 0;

protected:
    ~ISessionIdentity() = default;
};
