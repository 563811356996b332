// The clipboard stream of selection snapshots, byte for byte: the object count, the class header
// of the first record and the class tag of later ones, the snapshot's fields with their counted
// texts; and streams from outside that are short, malformed or promise more than they hold.
#include "dataobjects/ole_selection_list.h"

#include "platform/com/com_ptr.h"
#include "platform/com/data_transfer_object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Registering the same name gives the same format number each time, which is how writing, caching
// and reading meet in one format.
constexpr const char* kFormat = "VantrelSys.QEL.DOC.ENG";

// Low byte first: 0x8001 becomes 01 80. The two characters are given as a list, so a zero byte
// stays in the string instead of ending it.
std::string U16(unsigned value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}
// The low half goes first, so 0x01020304 becomes 04 03 02 01.
std::string U32(std::uint32_t value) {
    return U16(value & 0xFFFF) + U16(value >> 16);
}
// A counted text in its 8-bit form.
std::string Text(const std::string& text) {
    // One byte holds lengths up to 254, since 255 is the mark for a longer form. A text of 300
    // gets FF 2C 01, as 0x2C + 256 = 300.
    if (text.size() < 255)
        return std::string(1, static_cast<char>(text.size())) + text;
    // Good only for lengths below 0xFFFE: in this place 0xFFFE marks a wide text and 0xFFFF a
    // four-byte length.
    return "\xFF" + U16(static_cast<unsigned>(text.size())) + text;
}
// A class seen for the first time: the mark 0xFFFF, the schema 1, the name's length 13 and the
// name without a closing zero.
const std::string kClassHeader = U16(0xFFFF) + U16(1) + U16(13) + "COleSelection";
// The high bit marks a class tag and the rest is a number given in order of storing: the class is
// 1 and the first object 2.
const std::string kKnownClass = U16(0x8001);

// The parameters are not in stream order. The stream has the reserved value first, then criteria,
// sort fields, folder name and entries.
std::unique_ptr<COleSelection> Snapshot(const std::string& folder, const std::string& criteria,
                                        const std::vector<CVantrelSelection::Entry>& entries,
                                        const std::string& sortFields = "", DWORD reserved = 0) {
    auto snapshot = std::make_unique<COleSelection>();
    snapshot->m_folderName = folder;
    snapshot->m_criteria = criteria;
    snapshot->m_sortFields = sortFields;
    snapshot->m_reserved = reserved;
    snapshot->m_entries = entries;
    return snapshot;
}

class OleSelectionStream : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(platform::com::CreateDataTransferObject(IID_IDataSource,
                                                          reinterpret_cast<void**>(&m_source)),
                  S_OK);
        // The second pointer is another interface of the same object, so what is stored through
        // m_source can be fetched through m_data.
        ASSERT_EQ(m_source->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&m_data)),
                  S_OK);
    }
    // The stream's bytes after the list was written into the source.
    std::string Written(const COleSelectionList& list) {
        EXPECT_EQ(WriteObjectListToDataSource(list, m_source, kFormat), 1);
        const FORMATETC format{static_cast<CLIPFORMAT>(RegisterClipboardFormat(kFormat)),
                               DVASPECT_CONTENT, -1, TYMED_ISTREAM};
        STGMEDIUM medium{};
        EXPECT_EQ(m_data->GetData(&format, &medium), S_OK);
        std::string bytes;
        // After a failed GetData the medium is still all zero and has no stream, so the function
        // returns no bytes instead of following a null pointer.
        if (medium.tymed != TYMED_ISTREAM)
            return bytes;
        // The position may still be at the end after writing, and reading from there would give
        // nothing.
        medium.pstm->Seek(0, STREAM_SEEK_SET, nullptr);
        char buffer[4096];
        ULONG read = 0;
        // A read may succeed with 0 bytes at the end, so success alone would loop for ever.
        // Streams longer than the buffer arrive in several pieces.
        while (SUCCEEDED(medium.pstm->Read(buffer, sizeof buffer, &read)) && read > 0)
            bytes.append(buffer, read);
        ReleaseStgMedium(&medium);
        return bytes;
    }
    // Reads the bytes as a dropped stream in the format: the result, the snapshots in list.
    int Read(const std::string& bytes, COleSelectionList& list) {
        // The block is movable and has to be locked to get an address. An empty input skips the
        // copy, because a block of size 0 may have no address to copy to.
        HGLOBAL block = GlobalAlloc(GHND, bytes.size());
        if (!bytes.empty())
            std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        STGMEDIUM medium{};
        medium.tymed = TYMED_ISTREAM;
        // TRUE hands the block to the stream, which frees it on its last release, so it is not
        // freed here.
        EXPECT_EQ(CreateStreamOnHGlobal(block, TRUE, &medium.pstm), S_OK);
        // The stream is read from its start, wherever it was left.
        medium.pstm->Seek(0, STREAM_SEEK_END, nullptr);
        EXPECT_EQ(m_source->CacheData(static_cast<CLIPFORMAT>(RegisterClipboardFormat(kFormat)),
                                      &medium, nullptr),
                  S_OK);
        return ReadObjectListFromDataObject(list, m_data, kFormat);
    }

    CComPtr<IDataSource> m_source;
    CComPtr<IDataObject> m_data;
};

TEST_F(OleSelectionStream, WritesTheSnapshotsByteForByte) {
    const std::string criteria300(300, 'c');
    COleSelectionList three;
    three.m_objects.push_back(Snapshot("F", "", {{1, ""}, {2, ""}, {3, ""}}));
    // Each entry is an id and a flag, and a text follows only when the flag is 1. Three entries
    // without sort values therefore take 8 bytes each.
    EXPECT_EQ(Written(three), U32(1) + kClassHeader + U32(0) + Text("") + Text("") + Text("F") +
                                  U32(3) + U32(1) + U32(0) + U32(2) + U32(0) + U32(3) + U32(0))
        << "three entries without sort values: every flag 0";

    COleSelectionList long300;
    long300.m_objects.push_back(Snapshot("DOCS", criteria300, {{7, "b"}}, "TITLE", 0x01020304));
    EXPECT_EQ(Written(long300), U32(1) + kClassHeader + U32(0x01020304) +
                                    std::string("\xFF\x2C\x01", 3) + criteria300 + Text("TITLE") +
                                    Text("DOCS") + U32(1) + U32(7) + U32(1) + Text("b"))
        << "a criteria of 300 characters: 0xFF and the two-byte length";

    COleSelectionList two;
    two.m_objects.push_back(Snapshot("A", "x=1", {{5, "five"}}));
    // A snapshot without entries still writes all its texts and an entry count of 0, so the reader
    // knows where it ends.
    two.m_objects.push_back(Snapshot("B", "", {}));
    EXPECT_EQ(Written(two), U32(2) + kClassHeader + U32(0) + Text("x=1") + Text("") + Text("A") +
                                U32(1) + U32(5) + U32(1) + Text("five") + kKnownClass + U32(0) +
                                Text("") + Text("") + Text("B") + U32(0))
        << "the second snapshot names its class by the tag 0x8001";

    COleSelectionList none;
    // An empty list is a valid stream of just the four-byte count, and writing it counts as
    // success.
    EXPECT_EQ(Written(none), U32(0));
}

TEST_F(OleSelectionStream, ReadsBackWhatItWrote) {
    COleSelectionList written;
    written.m_objects.push_back(
        Snapshot("DEMO_DOCUMENT", "PRICE > 3", {{12, "t2"}, {9, ""}}, "TITLE DESC", 77));
    // 70000 characters do not fit a two-byte length, so this text has to go through the four-byte
    // form. The sort value is a byte above 0x7F, which must come back unchanged.
    written.m_objects.push_back(Snapshot("ELEMENT", std::string(70000, 'w'), {{1, "\xe4"}}));
    // A made-up address that is never followed. It shows that the pointer is not carried in the
    // stream: the snapshot read back has null.
    written.m_objects.front()->m_source = reinterpret_cast<CVantrelSelection*>(8);
    COleSelectionList read;
    // An entry that is there before reading must stay in front, which is why the comparison below
    // uses i + 1.
    read.m_objects.push_back(Snapshot("KEPT", "", {}));
    ASSERT_EQ(Read(Written(written), read), 1);
    ASSERT_EQ(read.m_objects.size(), 3u) << "appended to the list";
    for (std::size_t i = 0; i < 2; ++i) {
        const COleSelection& in = *written.m_objects[i];
        const COleSelection& out = *read.m_objects[i + 1];
        EXPECT_EQ(out.m_source, nullptr);
        EXPECT_EQ(out.m_reserved, in.m_reserved);
        EXPECT_EQ(out.m_criteria, in.m_criteria);
        EXPECT_EQ(out.m_sortFields, in.m_sortFields);
        EXPECT_EQ(out.m_folderName, in.m_folderName);
        ASSERT_EQ(out.m_entries.size(), in.m_entries.size());
        for (std::size_t e = 0; e < in.m_entries.size(); ++e) {
            EXPECT_EQ(out.m_entries[e].recId, in.m_entries[e].recId);
            EXPECT_EQ(out.m_entries[e].sortValue, in.m_entries[e].sortValue);
        }
    }
}

TEST_F(OleSelectionStream, ReadsWideTextsAndSortValuesByTheirFlag) {
    // The marks FF and FFFE announce a wide text, and the 3 counts characters, not bytes: six
    // bytes follow, low byte first. The explicit lengths keep the zero bytes in the strings.
    const std::string wide = std::string("\xFF", 1) + U16(0xFFFE) + std::string("\x03", 1) +
                             std::string("a\0\xe4\0\x20\x20", 6);
    const std::string bytes = U32(1) + kClassHeader + U32(0) + wide + Text("S") + Text("F") +
                              U32(3) + U32(4) + U32(1) + Text("v") + U32(5) + U32(2) + U32(6) +
                              U32(0);
    COleSelectionList list;
    ASSERT_EQ(Read(bytes, list), 1);
    ASSERT_EQ(list.m_objects.size(), 1u);
    const COleSelection& read = *list.m_objects.front();
    EXPECT_EQ(read.m_criteria, "a\xe4\x86") << "U+2020 is 0x86 in code page 1252";
    ASSERT_EQ(read.m_entries.size(), 3u);
    EXPECT_EQ(read.m_entries[0].sortValue, "v");
    EXPECT_EQ(read.m_entries[1].sortValue, "") << "a flag other than 1 has no sort value";
    // The id shows that reading stayed in step. Had flag 2 been taken to promise a text, the first
    // byte of this id, 6, would have been read as its length.
    EXPECT_EQ(read.m_entries[2].recId, 6);
}

TEST_F(OleSelectionStream, RefusesStreamsThatAreShortMalformedOrPromiseTooMuch) {
    const std::string record = U32(0) + Text("c") + Text("s") + Text("F") + U32(2) + U32(4) +
                               U32(1) + Text("v") + U32(5) + U32(0);
    const std::string good = U32(2) + kClassHeader + record + kKnownClass + record;
    {
        // The whole stream has to be readable first; otherwise the cuts below would fail for some
        // other reason and prove nothing.
        COleSelectionList list;
        ASSERT_EQ(Read(good, list), 1);
    }
    // Cut anywhere, the stream fails as a whole.
    for (std::size_t size = 0; size < good.size(); ++size) {
        COleSelectionList list;
        EXPECT_EQ(Read(good.substr(0, size), list), 0) << "cut at " << size;
        EXPECT_TRUE(list.m_objects.empty()) << "cut at " << size;
    }
    const std::string otherClass = U16(0xFFFF) + U16(1) + U16(6) + "COther";
    // The tag rows rest on the numbering: 0x8001 as the first tag names a class not stored yet,
    // 0x8002 names an object where a class is needed, and 0x0002 refers back to an object. In the
    // odd wide text, 2 characters need 4 bytes but 3 are there.
    struct Case {
        const char* what;
        std::string bytes;
    } const kCases[] = {
        {"two announced, one present", U32(2) + kClassHeader + record},
        {"a second class", U32(2) + kClassHeader + record + otherClass + record},
        {"another class first", U32(1) + otherClass + record},
        {"another schema", U32(1) + U16(0xFFFF) + U16(2) + U16(13) + "COleSelection" + record},
        {"a tag that names no stored class", U32(1) + kKnownClass + record},
        {"a tag that names the first object",
         U32(2) + kClassHeader + record + U16(0x8002) + record},
        {"an object-reference tag", U32(2) + kClassHeader + record + U16(0x0002) + record},
        {"a null object", U32(1) + U16(0x0000) + record},
        {"a wide text of an odd byte count", U32(1) + kClassHeader + U32(0) + "\xFF" + U16(0xFFFE) +
                                                 "\x02" + "a" + std::string(1, '\0') + "b"},
        {"a text promising 4 GB",
         U32(1) + kClassHeader + U32(0) + "\xFF" + U16(0xFFFF) + U32(0xFFFFFFFF) + "abc"},
        {"an entry count promising more", U32(1) + kClassHeader + U32(0) + Text("") + Text("") +
                                              Text("") + U32(0x7FFFFFFF) + U32(1) + U32(0)},
        {"an object count promising more", U32(0xFFFFFFFF) + kClassHeader + record},
    };
    // A refusal is the result 0 together with an untouched list, so both are checked for each row.
    for (const Case& c : kCases) {
        COleSelectionList list;
        EXPECT_EQ(Read(c.bytes, list), 0) << c.what;
        EXPECT_TRUE(list.m_objects.empty()) << c.what;
    }
}

TEST_F(OleSelectionStream, WithoutTheFormatNothingIsRead) {
    COleSelectionList list;
    // Nothing has been stored in this test's fresh source, so the format is absent. That gives 0,
    // the same answer as for a malformed stream.
    EXPECT_EQ(ReadObjectListFromDataObject(list, m_data, kFormat), 0);
    EXPECT_EQ(ReadObjectListFromDataObject(list, m_data, ""), 0);
    EXPECT_EQ(ReadObjectListFromDataObject(list, nullptr, kFormat), 0);
    EXPECT_EQ(WriteObjectListToDataSource(list, m_source, ""), 0);
    // The list's handle finds the list while it lives, and nothing after.
    LONG handle = 0;
    {
        COleSelectionList alive;
        // The handle is kept outside the block, so that it can be looked up again after the list
        // is destroyed. The lookup must then give null rather than the old address.
        handle = alive.Handle();
        EXPECT_EQ(COleSelectionList::FromHandle(handle), &alive);
    }
    EXPECT_EQ(COleSelectionList::FromHandle(handle), nullptr);
}

} // namespace
