#pragma once
// CVantrelApplication, the application object: GetUser logs a user in and hands out the new
// session, get_Version tells the module's file version. Each GetUser works on its own new
// session, so any thread may call it. Objects that the class factory makes hold the module lock
// while they live; the module's resident object is made with ModuleResident and does not.

#include "interfaces/vantrel_application_interface.h"
#include "platform/com/com_object.h"

#include <atomic>

class CVantrelApplication
    : public platform::com::ComObject<CVantrelApplication, IVantrelApplication> {
public:
    CVantrelApplication() = default;
    explicit CVantrelApplication(platform::com::ModuleResident resident) : ComObject(resident) {}

    // Runs the login on a new session. A refusal writes one line with code 2013 to the error log,
    // naming the user and the start options (the values of "-autologin=" and "-RESTART=" given as
    // "***"); the session is gone before it returns. The first call of an object sets the
    // product identity's version text, as get_Version does.
    HRESULT GetUser(BSTR Name, BSTR pwd, BSTR startOptions, IVantrelUser** ppUser) override;
    // A new text of the module's file version, "5,7,1,22"; E_POINTER for a null pVal. The
    // object's first call stores the product version's text, "Version 5.7.1.0 (14.01.2009)", as
    // the product identity's version text.
    HRESULT get_Version(BSTR* pVal) override;

    // code with bit 31 set when one of the words of startOptions (white space outside quotes
    // and brackets ends a word) is "-web" in any case; else code unchanged.
    static HRESULT WebFailureCode(HRESULT code, const char* startOptions);

protected:
    ~CVantrelApplication() override = default;

private:
    std::atomic<bool> m_versionInitialised{false};
};
