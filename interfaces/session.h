#pragma once
// ISession: the session as the rooms below it see it. It is the client's IVantrelUser together
// with the services that server code needs of its session, split by role (reports, identity,
// environment, folders, data changes, client interaction, calls, data); a caller that needs one
// role may hold that role alone. The session implements it; QueryInterface with IID_ISession
// gives it from any IVantrelUser that is a session of this module.

#include "interfaces/session_calls.h"
#include "interfaces/session_data.h"
#include "interfaces/session_data_sync.h"
#include "interfaces/session_environment.h"
#include "interfaces/session_folders.h"
#include "interfaces/session_identity.h"
#include "interfaces/session_interaction.h"
#include "interfaces/session_reports.h"
#include "interfaces/vantrel_user_interface.h"

// {5B7E2C41-9D3A-4F6E-8C1B-2A7D4E9F0C63}
inline constexpr IID IID_ISession = {
    0x5B7E2C41, 0x9D3A, 0x4F6E, {0x8C, 0x1B, 0x2A, 0x7D, 0x4E, 0x9F, 0x0C, 0x63}};

struct ISession : public IVantrelUser,
                  public ISessionReports,
                  public ISessionIdentity,
                  public ISessionEnvironment,
                  public ISessionFolders,
                  public ISessionDataSync,
                  public ISessionInteraction,
                  public ISessionCalls,
                  public ISessionData {};
