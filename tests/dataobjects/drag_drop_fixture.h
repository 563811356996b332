#pragma once
// Test support of drag and drop: a logged-in demo session on a database with the demo
// configuration (whose document type DEMODOC places the files of DEMO_DOCUMENT's records),
// folder script functions as probes in the session's function list, the client's data objects
// registered as handles, and the data they carry.

#include "dataobjects/vantrel_folder.h"
#include "functions/framework/framework_support.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_ptr.h"
#include "platform/com/compound_file_image.h"
#include "platform/com/data_transfer_object.h"
#include "platform/com/unknown_handles.h"
#include "platform/os/drop_files.h"
#include "session/views_on_database.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace dragdroptest {

using frameworktest::ProbeFunc;

// {00020D0B-0000-0000-C000-000000000046}
constexpr CLSID kMailMessageClass = {
    0x00020D0B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class DragDropOnDatabase : public viewtest::ViewsOnDatabase {
protected:
    void SetUp() override {
        MakeDatabase(true);
        m_session = LoggedIn();
        ASSERT_NE(m_session.p, nullptr);
    }
    void TearDown() override {
        m_session.Release();
        ViewsOnDatabase::TearDown();
    }

    CVantrelFolder* Folder(const char* name) {
        CVantrelFolder* folder = m_session->GetFolderByName(name);
        EXPECT_NE(folder, nullptr) << name;
        return folder;
    }
    // A folder script function in the session's list that records its calls and answers result.
    ProbeFunc& Function(const char* name, int result = 0) {
        return frameworktest::AddProbe(*m_session->GetInternalFunctions(), name, 0, result);
    }
    // The folder's records that meet the condition (all without one), read whole.
    CComPtr<IVantrelSelection> Select(const char* folder, const char* where = nullptr) {
        CComPtr<IVantrelSelection> selection;
        EXPECT_EQ(Folder(folder)->CreateSelection(&selection), S_OK);
        if (where != nullptr) {
            EXPECT_EQ(selection->And(CComBSTR(std::string_view(where))), S_OK);
        }
        EXPECT_EQ(selection->DoUpdate(), S_OK);
        LONG count = 0;
        EXPECT_EQ(selection->get_Count(&count), S_OK);
        if (count > 0) {
            LONG last = 0;
            EXPECT_EQ(selection->GetRecId(count - 1, &last), S_OK);
        }
        return selection;
    }
    // The record id of the first record that meets the condition.
    LONG RecordId(const char* folder, const char* where) {
        LONG id = -1;
        EXPECT_EQ(Select(folder, where)->GetRecId(0, &id), S_OK) << where;
        return id;
    }

    static CComPtr<IDataSource> NewSource() {
        CComPtr<IDataSource> source;
        EXPECT_EQ(platform::com::CreateDataTransferObject(IID_IDataSource,
                                                          reinterpret_cast<void**>(&source)),
                  S_OK);
        return source;
    }
    static CComPtr<IDataObject> DataOf(IDataSource* source) {
        CComPtr<IDataObject> data;
        EXPECT_EQ(source->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data)), S_OK);
        return data;
    }
    // Data of a shell file list of the names.
    static CComPtr<IDataObject> Files(const std::vector<std::string>& names) {
        CComPtr<IDataSource> source = NewSource();
        EXPECT_EQ(
            source->CacheGlobalData(CF_HDROP, platform::os::NewDropFilesBlock(names), nullptr),
            S_OK);
        return DataOf(source);
    }
    // Data of count mail messages as the mail program offers them, with its text table when
    // one is given; the first item's class id as given.
    static CComPtr<IDataObject> Mail(int count, const char* text,
                                     const CLSID& firstClass = kMailMessageClass) {
        CComPtr<IDataSource> source = NewSource();
        const CLIPFORMAT contents =
            static_cast<CLIPFORMAT>(RegisterClipboardFormat("FileContents"));
        for (int i = 0; i < count; ++i) {
            const std::vector<unsigned char> image =
                platform::com::MinimalCompoundFile(i == 0 ? firstClass : kMailMessageClass);
            STGMEDIUM medium{};
            medium.tymed = TYMED_ISTORAGE;
            EXPECT_EQ(platform::com::CreateStorageOnImage(image.data(), image.size(), &medium.pstg),
                      S_OK);
            const FORMATETC item{contents, DVASPECT_CONTENT, i, TYMED_ISTORAGE};
            EXPECT_EQ(source->CacheData(contents, &medium, &item), S_OK);
        }
        if (text != nullptr) {
            HGLOBAL block = GlobalAlloc(GHND, std::strlen(text) + 1);
            std::memcpy(GlobalLock(block), text, std::strlen(text));
            const FORMATETC format{CF_TEXT, DVASPECT_CONTENT, 0, TYMED_HGLOBAL};
            EXPECT_EQ(source->CacheGlobalData(CF_TEXT, block, &format), S_OK);
        }
        return DataOf(source);
    }
    static LONG Handle(IUnknown* object) { return platform::com::RegisterUnknownHandle(object); }
    // The object's reference count, read through AddRef and Release.
    static ULONG References(IUnknown* object) {
        object->AddRef();
        return object->Release();
    }

    CComPtr<CVANTRELUser> m_session;
};

} // namespace dragdroptest
