#include "platform/com/data_transfer_object.h"

#include "platform/com/com_ptr.h"
#include "platform/com/compound_file_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

HGLOBAL Block(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GHND, text.size());
    std::memcpy(GlobalLock(block), text.data(), text.size());
    return block;
}

std::string TextOf(HGLOBAL block) {
    return std::string(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
}

class DataTransferObjectTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(platform::com::CreateDataTransferObject(IID_IDataSource,
                                                          reinterpret_cast<void**>(&m_source)),
                  S_OK);
        ASSERT_EQ(m_source->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&m_data)),
                  S_OK);
    }

    CComPtr<IDataSource> m_source;
    CComPtr<IDataObject> m_data;
};

TEST_F(DataTransferObjectTest, GivesAsDataWhatWasCachedInItsOrder) {
    const CLIPFORMAT own = static_cast<CLIPFORMAT>(RegisterClipboardFormat("Own Format"));
    ASSERT_EQ(m_source->CacheGlobalData(CF_TEXT, Block("first"), nullptr), S_OK);
    CComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTREAM;
    medium.pstm = stream;
    stream->AddRef();
    ASSERT_EQ(m_source->CacheData(own, &medium, nullptr), S_OK);
    EXPECT_EQ(medium.tymed, TYMED_NULL) << "the source took the medium over";
    const std::vector<unsigned char> image = platform::com::MinimalCompoundFile(CLSID_NULL);
    for (LONG index : {0, 1}) {
        STGMEDIUM item{};
        item.tymed = TYMED_ISTORAGE;
        ASSERT_EQ(platform::com::CreateStorageOnImage(image.data(), image.size(), &item.pstg),
                  S_OK);
        const FORMATETC details{own, DVASPECT_CONTENT, index, TYMED_ISTORAGE};
        ASSERT_EQ(m_source->CacheData(own, &item, &details), S_OK);
    }
    // Caching the same format again replaces the data in its place.
    ASSERT_EQ(m_source->CacheGlobalData(CF_TEXT, Block("second"), nullptr), S_OK);

    FORMATETC format{};
    std::vector<std::pair<CLIPFORMAT, LONG>> offered;
    for (ULONG i = 0; m_data->EnumFormat(i, &format) == S_OK; ++i)
        offered.emplace_back(format.cfFormat, format.lindex);
    EXPECT_EQ(offered, (std::vector<std::pair<CLIPFORMAT, LONG>>{
                           {CF_TEXT, -1}, {own, -1}, {own, 0}, {own, 1}}));
    EXPECT_EQ(m_data->EnumFormat(4, &format), S_FALSE);

    struct Case {
        const char* what;
        FORMATETC format;
        HRESULT available;
        DWORD tymed;
    } const kCases[] = {
        {"text", {CF_TEXT, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, S_OK, TYMED_HGLOBAL},
        {"text on any medium", {CF_TEXT, DVASPECT_CONTENT, -1, 0xFF}, S_OK, TYMED_HGLOBAL},
        {"text as a stream", {CF_TEXT, DVASPECT_CONTENT, -1, TYMED_ISTREAM}, DV_E_FORMATETC, 0},
        {"text of item 0", {CF_TEXT, DVASPECT_CONTENT, 0, TYMED_HGLOBAL}, DV_E_FORMATETC, 0},
        {"text of another aspect", {CF_TEXT, 2, -1, TYMED_HGLOBAL}, DV_E_FORMATETC, 0},
        {"stream", {own, DVASPECT_CONTENT, -1, TYMED_ISTREAM}, S_OK, TYMED_ISTREAM},
        {"storage 1", {own, DVASPECT_CONTENT, 1, TYMED_ISTORAGE}, S_OK, TYMED_ISTORAGE},
        {"storage 2", {own, DVASPECT_CONTENT, 2, TYMED_ISTORAGE}, DV_E_FORMATETC, 0},
        {"no such format", {CF_HDROP, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, DV_E_FORMATETC, 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(m_data->QueryGetData(&c.format), c.available) << c.what;
        STGMEDIUM got{};
        EXPECT_EQ(m_data->GetData(&c.format, &got), c.available) << c.what;
        EXPECT_EQ(got.tymed, c.tymed) << c.what;
        ReleaseStgMedium(&got);
    }

    // A global block comes as the caller's own copy; a stream as the same stream.
    const FORMATETC text{CF_TEXT, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM copy{};
    ASSERT_EQ(m_data->GetData(&text, &copy), S_OK);
    EXPECT_EQ(TextOf(copy.hGlobal), "second");
    GlobalFree(copy.hGlobal);
    const FORMATETC streamed{own, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    STGMEDIUM same{};
    ASSERT_EQ(m_data->GetData(&streamed, &same), S_OK);
    EXPECT_EQ(same.pstm, stream.p);
    ReleaseStgMedium(&same);
}

TEST_F(DataTransferObjectTest, RefusesEmptyMediaAndNullPointers) {
    STGMEDIUM empty{};
    empty.tymed = TYMED_HGLOBAL;
    EXPECT_EQ(m_source->CacheData(CF_TEXT, &empty, nullptr), E_INVALIDARG);
    EXPECT_EQ(m_source->CacheData(CF_TEXT, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(m_source->CacheGlobalData(CF_TEXT, nullptr, nullptr), E_INVALIDARG);
    FORMATETC format{};
    EXPECT_EQ(m_data->EnumFormat(0, &format), S_FALSE);
    EXPECT_EQ(m_data->EnumFormat(0, nullptr), E_POINTER);
    EXPECT_EQ(m_data->QueryGetData(nullptr), E_POINTER);
    EXPECT_EQ(m_data->GetData(&format, nullptr), E_POINTER);
    void* none = nullptr;
    EXPECT_EQ(platform::com::CreateDataTransferObject(IID_IStream, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
}

} // namespace
