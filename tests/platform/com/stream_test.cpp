#include "platform/com/stream.h"

#include "platform/com/com_ptr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string ReadAll(IStream& stream) {
    EXPECT_EQ(stream.Seek(0, STREAM_SEEK_SET, nullptr), S_OK);
    std::string text(64, '\0');
    ULONG read = 0;
    EXPECT_EQ(stream.Read(text.data(), static_cast<ULONG>(text.size()), &read), S_OK);
    text.resize(read);
    return text;
}

TEST(StreamOnHGlobal, ReadsWritesAndSeeksOverItsBlock) {
    HGLOBAL block = GlobalAlloc(GHND, 3);
    std::memcpy(GlobalLock(block), "abc", 3);
    CComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), S_OK);
    EXPECT_EQ(ReadAll(*stream), "abc");

    // Writing past the end grows the block; a seek past the end leaves zeros behind.
    ULONGLONG position = 0;
    EXPECT_EQ(stream->Seek(-1, STREAM_SEEK_END, &position), S_OK);
    EXPECT_EQ(position, 2u);
    ULONG written = 0;
    EXPECT_EQ(stream->Write("XYZ", 3, &written), S_OK);
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(stream->Seek(2, STREAM_SEEK_CUR, &position), S_OK);
    EXPECT_EQ(stream->Write("!", 1, nullptr), S_OK);
    EXPECT_EQ(ReadAll(*stream), std::string("abXYZ\0\0!", 8));
    EXPECT_EQ(GlobalSize(block), 8u);

    // A read at the end gives nothing; a seek before the start is refused.
    char byte = 0;
    ULONG read = 7;
    EXPECT_EQ(stream->Read(&byte, 1, &read), S_OK);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(stream->Seek(-9, STREAM_SEEK_END, &position), E_INVALIDARG);
    EXPECT_EQ(stream->Seek(0, 7, &position), E_INVALIDARG);
    EXPECT_EQ(stream->Read(nullptr, 1, &read), E_POINTER);
    stream.Release();
    // Without deleteOnRelease the block stays the caller's.
    EXPECT_EQ(GlobalSize(block), 8u);
    GlobalFree(block);
}

TEST(StreamOnHGlobal, ANewBlockStartsEmptyAndGoesWithTheStream) {
    CComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, FALSE, &stream), S_OK);
    EXPECT_EQ(ReadAll(*stream), "");
    EXPECT_EQ(stream->Write("data", 4, nullptr), S_OK);
    EXPECT_EQ(ReadAll(*stream), "data");
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, nullptr), E_POINTER);
}

} // namespace
