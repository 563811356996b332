// The RecInfo reader over any text: records of named, chunked and fixed lines, quoted values,
// record and file ends. It reads a bounded number of records before it answers the end.
#include "text_in_fuzz_support.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    testsupport::TextRecordTable table = textinfuzz::Folder();
    TextIn_RecInfo reader("fuzz.rec", table);
    reader.SetConversion(size > 0 && data[0] == '#' ? 1 : 0);
    textinfuzz::ReadThrough(reader, std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
