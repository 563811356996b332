#pragma once
// CAppType, the module container of an application type. Besides the base behaviour it answers
// whether the application is installed (asked once of its modules, "CHECKINSTALLED", and kept)
// and whether it supports a function or a menu ("CHECKFUNCSUPPORTED", "CHECKMENUSUPPORTED"),
// each asked up the parent types. The questions leave the caller's Errorlevel, test mask and
// single-step trace as they were. Used on its session's calling thread only.

#include "types/module_container.h"

class CAppType : public CModuleContainer {
public:
    // What SaveCallState remembers for RestoreCallState.
    struct CallState {
        ISession* session = nullptr;
        int errorlevel = 0;
        int testMask = 0;
        bool traceQuieted = false; // the test mask's trace bits were taken off
        bool singleStepWasOn = false;
    };

    explicit CAppType(ISession* session);

    // The base initialisation with the object model's default application type.
    bool Init(IConfigurationComponent* component, CModuleContainer* parent) override;
    int CallFunction(VTL_DB_WD* context, const char* name, const char* argument,
                     const char* text) override;
    CModuleBase* FindFunction(VTL_DB_WD* context, const char* name) override;
    int CheckFunction(VTL_DB_WD* context, const char* name, const char* argument) override;
    int BuildMenu(VTL_DB_WD* context, const char* name, IMenu** first, menu_stack& menus) override;
    // Whether the type or a parent answers the question: supported is written only then (true
    // for the answer 1). Not answered, and nothing asked, when the type is not installed.
    bool CheckMenuSupported(VTL_DB_WD* context, const char* name, bool& supported) override;
    bool CheckFuncSupported(VTL_DB_WD* context, const char* name, bool& supported) override;
    int GetKind() override { return kApplicationType; }

    // Determined on the first question and kept for the container's life.
    bool IsInstalled(VTL_DB_WD* context);

    // Remembers the session's Errorlevel, test mask and single-step trace and quiets the traces
    // of the questions; RestoreCallState puts them back. Nothing without a session.
    static void SaveCallState(CallState& state, ISession* session);
    static void RestoreCallState(const CallState& state);

private:
    // Asks "CHECKFUNCSUPPORTED" or "CHECKMENUSUPPORTED" up the parents.
    bool AskSupported(const char* question, VTL_DB_WD* context, const char* name, bool& supported);

    bool m_installed = false;
    bool m_asked = false;
};
