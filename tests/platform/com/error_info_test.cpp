#include "platform/com/com_ptr.h"
#include "platform/com/error_info.h"
#include "platform/com/error_records.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

std::u16string Read(IErrorInfo* info, HRESULT (IErrorInfo::*read)(BSTR*)) {
    BSTR text = nullptr;
    EXPECT_EQ((info->*read)(&text), S_OK);
    std::u16string result(text != nullptr ? text : u"", SysStringLen(text));
    SysFreeString(text);
    return result;
}

CComPtr<IErrorInfo> MakeError(const char16_t* description) {
    CComPtr<ICreateErrorInfo> create;
    EXPECT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetDescription(description);
    create->SetSource(u"Provider");
    create->SetHelpFile(nullptr);
    create->SetHelpContext(17);
    create->SetGUID(IID_IDispatch);
    CComPtr<IErrorInfo> info;
    EXPECT_EQ(create.QueryInterface(&info), S_OK);
    return info;
}

TEST(ErrorInfo, CarriesItsFields) {
    CComPtr<IErrorInfo> info = MakeError(u"Bad value 100%");
    EXPECT_EQ(Read(info, &IErrorInfo::GetDescription), u"Bad value 100%");
    EXPECT_EQ(Read(info, &IErrorInfo::GetSource), u"Provider");
    EXPECT_EQ(Read(info, &IErrorInfo::GetHelpFile), u"");
    DWORD context = 0;
    EXPECT_EQ(info->GetHelpContext(&context), S_OK);
    EXPECT_EQ(context, 17u);
    GUID guid;
    EXPECT_EQ(info->GetGUID(&guid), S_OK);
    EXPECT_TRUE(IsEqualGUID(guid, IID_IDispatch));
}

TEST(ErrorInfo, GetHandsTheErrorOverAndClearsIt) {
    CComPtr<IErrorInfo> info = MakeError(u"once");
    ASSERT_EQ(SetErrorInfo(0, info), S_OK);
    IErrorInfo* got = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
    EXPECT_EQ(got, info.p);
    got->Release();
    EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
    EXPECT_EQ(got, nullptr);

    SetErrorInfo(0, info);
    SetErrorInfo(0, nullptr); // clears
    EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
    EXPECT_EQ(info->AddRef(), 2u); // the thread holds no reference any more
    info->Release();
}

TEST(ErrorInfo, EachThreadHasItsOwnError) {
    CComPtr<IErrorInfo> mine = MakeError(u"main thread");
    SetErrorInfo(0, mine);
    HRESULT seenByOther = E_FAIL;
    std::u16string otherOwn;
    std::thread other([&] {
        IErrorInfo* got = nullptr;
        seenByOther = GetErrorInfo(0, &got);
        SetErrorInfo(0, MakeError(u"other thread"));
        ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
        otherOwn = Read(got, &IErrorInfo::GetDescription);
        got->Release();
        SetErrorInfo(0, MakeError(u"left behind")); // released when the thread ends
    });
    other.join();
    EXPECT_EQ(seenByOther, S_FALSE);
    EXPECT_EQ(otherOwn, u"other thread");
    CComPtr<IErrorInfo> got;
    ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
    EXPECT_EQ(Read(got, &IErrorInfo::GetDescription), u"main thread");
}

TEST(ErrorRecords, ReaderFindsEveryRecordThroughTheThreadsError) {
    CComPtr<IErrorRecords> records;
    ASSERT_EQ(platform::com::CreateErrorRecords(&records), S_OK);
    const char16_t* kTexts[] = {u"first", u"second", u"third"};
    for (DWORD i = 0; i < 3; ++i) {
        const ERRORINFO basic = {E_FAIL, 2627 + i, CLSID_NULL, IID_IDispatch, 0};
        ASSERT_EQ(records->AddErrorRecord(&basic, kTexts[i], u"Server", nullptr, i), S_OK);
    }
    CComPtr<IErrorInfo> asError;
    ASSERT_EQ(records.QueryInterface(&asError), S_OK);
    SetErrorInfo(0, asError);
    records.Release();
    asError.Release();

    // What a database-error report does: take the thread's error, ask for its records.
    CComPtr<IErrorInfo> current;
    ASSERT_EQ(GetErrorInfo(0, &current), S_OK);
    EXPECT_EQ(Read(current, &IErrorInfo::GetDescription), u"first");
    CComPtr<IErrorRecords> found;
    ASSERT_EQ(current.QueryInterface(&found), S_OK);
    ULONG count = 0;
    ASSERT_EQ(found->GetRecordCount(&count), S_OK);
    ASSERT_EQ(count, 3u);
    for (ULONG i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        CComPtr<IErrorInfo> record;
        ASSERT_EQ(found->GetErrorInfo(i, 0, &record), S_OK);
        EXPECT_EQ(Read(record, &IErrorInfo::GetDescription), kTexts[i]);
        EXPECT_EQ(Read(record, &IErrorInfo::GetSource), u"Server");
        DWORD context = 99;
        record->GetHelpContext(&context);
        EXPECT_EQ(context, i);
        ERRORINFO basic{};
        ASSERT_EQ(found->GetBasicErrorInfo(i, &basic), S_OK);
        EXPECT_EQ(basic.dwMinor, 2627 + i);
    }
    CComPtr<IErrorInfo> none;
    EXPECT_EQ(found->GetErrorInfo(3, 0, &none), DISP_E_BADINDEX);
    EXPECT_EQ(none.p, nullptr);
}

TEST(ErrorRecords, WithoutRecordsTheErrorIsEmpty) {
    CComPtr<IErrorRecords> records;
    ASSERT_EQ(platform::com::CreateErrorRecords(&records), S_OK);
    CComPtr<IErrorInfo> asError;
    ASSERT_EQ(records.QueryInterface(&asError), S_OK);
    EXPECT_EQ(Read(asError, &IErrorInfo::GetDescription), u"");
    ULONG count = 5;
    EXPECT_EQ(records->GetRecordCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
}

} // namespace
