#include "platform/com/com_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ComError, ErrorMessageIsTheSystemText) {
    struct Case {
        HRESULT hr;
        const char* want;
    };
    const Case kCases[] = {
        {E_FAIL, "Unspecified error"},
        {E_NOINTERFACE, "No such interface supported"},
        {E_POINTER, "Invalid pointer"},
        {E_INVALIDARG, "The parameter is incorrect."},
        {E_ACCESSDENIED, "Access is denied."},
        {E_NOTIMPL, "Not implemented"},
        {E_UNEXPECTED, "Catastrophic failure"},
        {E_OUTOFMEMORY, "Not enough storage is available to complete this operation."},
        {DISP_E_TYPEMISMATCH, "Type mismatch."},
        {MakeHResult(0x80040200u), "IDispatch error #0"},
        {E_VTL_NOTFOUND, "IDispatch error #1"},
        {MakeHResult(0x8004FFFFu), "IDispatch error #65023"},
        {MakeHResult(0x800401FFu), "Unknown error 0x800401FF"},
        {MakeHResult(0x50000001u), "Unknown error 0x50000001"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.want);
        EXPECT_STREQ(_com_error(c.hr).ErrorMessage(), c.want);
        EXPECT_EQ(platform::com::SystemMessage(c.hr), c.want);
    }
}

CComPtr<IErrorInfo> MakeError() {
    CComPtr<ICreateErrorInfo> create;
    CreateErrorInfo(&create);
    create->SetDescription(u"Violation of PRIMARY KEY");
    create->SetSource(u"Provider");
    create->SetHelpFile(u"help.chm");
    create->SetHelpContext(5);
    CComPtr<IErrorInfo> info;
    create.QueryInterface(&info);
    return info;
}

TEST(ComError, CarriesTheErrorObject) {
    CComPtr<IErrorInfo> info = MakeError();
    try {
        throw _com_error(E_FAIL, info, true);
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_FAIL);
        EXPECT_EQ(error.Description().ToAnsi(), "Violation of PRIMARY KEY");
        EXPECT_EQ(error.Source().ToAnsi(), "Provider");
        EXPECT_EQ(error.HelpFile().ToAnsi(), "help.chm");
        EXPECT_EQ(error.HelpContext(), 5u);
        IErrorInfo* held = error.ErrorInfo();
        EXPECT_EQ(held, info.p);
        held->Release();
    }
    EXPECT_EQ(info->AddRef(), 2u); // the exception's references are gone
    info->Release();
}

TEST(ComError, IssueErrorThrowsWithoutAnErrorObject) {
    try {
        _com_issue_error(E_POINTER);
        FAIL() << "no exception";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_POINTER);
        EXPECT_EQ(error.ErrorInfo(), nullptr);
        EXPECT_EQ(error.Description().Length(), 0u);
        EXPECT_EQ(error.HelpContext(), 0u);
    }
}

} // namespace
