/*
 * Keeps one console callback for the whole process and gives it to each session made here.
 * InitClientInteraction has to run first, because until then the shared pointer is null and a new
 * session would be given no callback.
 */
#include "client/client_session.h"

#include "base/product_identity.h"
#include "client/console_interaction.h"

#include <iostream>

namespace {

CComPtr<ConsoleInteraction>& ClientInteraction() {
    static CComPtr<ConsoleInteraction> callback;
    return callback;
}

} // namespace

void InitClientInteraction(bool interactive) {
    ClientInteraction() =
        ConsoleInteraction::Create(std::cout, interactive ? &std::cin : nullptr,
                                   CProductIdentity::GetInstance()->GetVersionText());
    // The demonstration shows what the session tells its client of changed records.
    ClientInteraction()->ShowNotificationLines();
}

CComPtr<CVANTRELUser> NewClientSession() {
    CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    session->SetUserInteraction(ClientInteraction());
    return session;
}

HRESULT LoginClientSession(CVANTRELUser& session, BSTR password) {
    const HRESULT result = session.Login(password);
    // Only S_OK counts: any other result, even another success code, skips the handover.
    if (result == S_OK)
        session.put_UserInteractionCallback(ClientInteraction());
    return result;
}
