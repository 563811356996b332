// The SDF reader with its STD description: the text up to the first form feed describes the
// columns, the rest is the data. The description is read with its refusals; the data gives a
// bounded number of records before the end.
#include "text_in_fuzz_support.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t split = text.find('\f');
    testsupport::TextRecordTable table = textinfuzz::Folder();
    TextIn_SDF reader("fuzz.sdf", "", table);
    if (split != std::string::npos) {
        reader.LoadFieldDescriptionText(text.substr(0, split), "fuzz.std");
        if (reader.GetColumnCount() > 1024)
            std::abort();
    }
    textinfuzz::ReadThrough(reader, split == std::string::npos ? text : text.substr(split + 1));
    return 0;
}
