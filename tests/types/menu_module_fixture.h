#pragma once
// Test support of the menu tests: a logged-in session on a fresh database, menu modules made
// from a configuration component naming a menu file written into the test's directory, public
// functions of given states in the session's built-in list, and a chain of items as text.

#include "functions/framework/public_func_list.h"
#include "functions/framework/public_func_vtl.h"
#include "interfaces/configuration_interfaces.h"
#include "platform/com/bstr.h"
#include "platform/com/code_page.h"
#include "script/vtl_db_wd.h"
#include "session/login_on_database.h"
#include "session/vantrel_user.h"
#include "support/folder_double.h"
#include "support/record_double.h"
#include "support/temp_dir.h"
#include "types/menu_interface.h"
#include "types/module_mnu.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace menutest {

// A public function whose own condition answers result, or throws.
class StateFunc : public CPublicFuncVTL {
public:
    StateFunc(CPublicFuncList* list, const char* name, int flags, int result, bool throws)
        : CPublicFuncVTL(list, name, flags), m_result(result), m_throws(throws) {}
    int Execute(VTL_DB_WD*, const char*, const char*) override {
        if (m_throws)
            throw std::runtime_error("condition failed");
        return m_result;
    }

private:
    int m_result;
    bool m_throws;
};

// Adds a function to the session's built-in list, with a first condition text when given.
inline void AddFunction(CVANTRELUser& session, const char* name, int flags, int result = 1,
                        const char* condition1 = nullptr, bool throws = false) {
    CPublicFuncList* list = session.GetInternalFunctions();
    auto* function = new StateFunc(list, name, flags, result, throws);
    function->set_condition(0, condition1);
    if (list->add(function) != 0) {
        delete function;
        throw std::runtime_error("function not added");
    }
}

// A substitution of a record or folder double: the text out, or nothing for a failing call.
using Substitution = std::function<std::optional<std::string>(const std::string&)>;

inline HRESULT RunSubstitution(const Substitution& substitution, int& calls, BSTR in, BSTR* out) {
    ++calls;
    const std::optional<std::string> result = substitution(platform::com::BstrToAnsi(in));
    if (!result)
        return E_NOTIMPL;
    *out = platform::com::AnsiToBstr(*result);
    return S_OK;
}

// A record or folder double that only substitutes, counting its calls; not reference counted.
template <class Double> class Substituting : public Double {
public:
    explicit Substituting(Substitution substitution) : m_substitution(std::move(substitution)) {}
    HRESULT Substitute(BSTR in, BSTR* out) override {
        return RunSubstitution(m_substitution, calls, in, out);
    }

    int calls = 0;

private:
    Substitution m_substitution;
};

using RecordDouble = Substituting<testsupport::RecordDouble>;
using FolderDouble = Substituting<testsupport::FolderDouble>;

inline std::string TextOf(BSTR text) {
    std::string result = text ? platform::com::BstrToAnsi(text) : "(null)";
    SysFreeString(text);
    return result;
}

// The items of the chain, "|"-separated: "-" for a separator, else the text ("(null)" when the
// item shows none).
inline std::string Render(IMenu* first) {
    std::string out;
    CComPtr<IMenu> item = first;
    for (bool begin = true; item != nullptr; begin = false) {
        if (!begin)
            out += "|";
        VARIANT_BOOL separator = VARIANT_FALSE;
        item->IsSeparator(&separator);
        if (separator) {
            out += "-";
        } else {
            BSTR text = nullptr;
            item->get_Text(&text);
            out += TextOf(text);
        }
        CComPtr<IMenu> next;
        item->get_Next(&next);
        item = next;
    }
    return out;
}

class MenuModuleTest : public logintest::LoginOnDatabase {
protected:
    void SetUp() override {
        LoginOnDatabase::SetUp();
        m_session = LoggedIn("");
        m_context.setCU(m_session.p);
        m_context.setRootEntity("QEL.DOC");
    }

    CComPtr<CVANTRELUser> LoggedIn(const std::string& options) {
        CComPtr<CVANTRELUser> session = Session(m_made.ini_file, options);
        EXPECT_EQ(Login(*session, m_made.demo_user, m_made.demo_password), S_OK);
        return session;
    }

    // A new module of the session, created from a component whose "ModuleName" is the text
    // (none when null); the result of Create in *created.
    std::unique_ptr<CModuleMnu> Module(CVANTRELUser& session, const char* moduleName,
                                       int* created = nullptr) {
        CComPtr<IConfigurationComponent> root;
        EXPECT_EQ(session.GetConfiguration(CONFIGTYPE_Root, &root), S_OK);
        CComPtr<IConfigurationComponent> component;
        const std::string name = "MenuModule" + std::to_string(++m_components);
        EXPECT_EQ(root->CreateChild(logintest::B(name), &component), S_OK);
        if (moduleName != nullptr) {
            EXPECT_EQ(component->SetAttribute(logintest::B("ModuleName"), logintest::B(moduleName),
                                              VARIANT_FALSE),
                      S_OK);
        }
        auto module = std::make_unique<CModuleMnu>(&session);
        const int result = module->Create(component);
        if (created != nullptr)
            *created = result;
        return module;
    }

    // A module of the test's session on a menu file of that text.
    std::unique_ptr<CModuleMnu> ModuleOf(const std::string& text,
                                         const std::string& file = "menu.mnu") {
        testsupport::WriteFile(file, text);
        return Module(*m_session, file.c_str());
    }

    CComPtr<CVANTRELUser> m_session;
    VTL_DB_WD m_context;
    int m_components = 0;
};

} // namespace menutest
