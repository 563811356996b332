#pragma once
// Test support of the named selections and named record buffers: the demo user logged in on the
// set-up tool's database with the demo configuration and the shipped texts, three documents in
// DEMO_DOCUMENT (keys 1 to 3), the session's folder on it and a selection of all three in key
// order.

#include "dataobjects/vantrel_folder.h"
#include "interfaces/vantrel_selection_interface.h"
#include "session/views_on_database.h"
#include "support/shipped_texts_here.h"

#include <gtest/gtest.h>

#include <string>

namespace namedtest {

class NamedObjects : public viewtest::ViewsOnDatabase {
protected:
    void SetUp() override {
        MakeDatabase(true);
        Run("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, FILE_TYPE, FILE_NAME) "
            "VALUES (1, 'Pump', 'DEMODOC', 'pump')");
        Run("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE) VALUES (2, 'Valve')");
        Run("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE) VALUES (3, 'Axle')");
        testsupport::CopyShippedTextsHere();
        m_session = LoggedIn();
        ASSERT_NE(m_session.p, nullptr);
        m_folder = m_session->GetFolderByName("DEMO_DOCUMENT");
        ASSERT_NE(m_folder, nullptr);
        ASSERT_EQ(m_folder->CreateSelection(&m_all), S_OK);
        ASSERT_EQ(m_all->SetSortFields(CComBSTR(u"QELKEY"), CComBSTR(u"ASC")), S_OK);
        ASSERT_EQ(m_all->DoUpdate(), S_OK);
        for (LONG i = 0; i < 3; ++i)
            ASSERT_EQ(m_all->GetRecId(i, &m_ids[i]), S_OK);
    }
    void TearDown() override {
        m_all.Release();
        m_session.Release();
        ViewsOnDatabase::TearDown();
    }

    // The stored record of the key (1 to 3).
    CComPtr<IRecordBuffer> Record(int key) {
        CComPtr<IRecordBuffer> record;
        EXPECT_EQ(m_all->GetRecordAt(key - 1, &record), S_OK);
        return record;
    }
    // The record's field as text ("-" when it cannot be read).
    static std::string Text(IRecordBuffer* record, const char16_t* field) {
        CComVariant value;
        if (record == nullptr || FAILED(record->GetValue(CComVariant(field), &value)) ||
            FAILED(value.ChangeType(VT_BSTR)))
            return "-";
        return CComBSTR(value.bstrVal).ToAnsi();
    }
    // The object's reference count now.
    static ULONG References(IUnknown* object) {
        object->AddRef();
        return object->Release();
    }

    CComPtr<CVANTRELUser> m_session;
    CVantrelFolder* m_folder = nullptr;
    CComPtr<IVantrelSelection> m_all;
    LONG m_ids[3] = {};
};

} // namespace namedtest
