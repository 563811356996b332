// The CDF reader with or without an STD description (the text up to the first form feed):
// quoted values in single and double quotes, commas and line ends. It reads a bounded number of
// records and keeps values within the line buffer.
#include "text_in_fuzz_support.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t split = text.find('\f');
    testsupport::TextRecordTable table = textinfuzz::Folder();
    TextIn_CDF reader("fuzz.cdf", "", table);
    if (split != std::string::npos)
        reader.LoadFieldDescriptionText(text.substr(0, split), "fuzz.std");
    textinfuzz::ReadThrough(reader, split == std::string::npos ? text : text.substr(split + 1));
    for (const char* name : {"NAME", "NOTE", "PRICE", "MADE"})
        if (static_cast<long>(table.Get(name).size()) > reader.GetLineBufferSize())
            std::abort();
    return 0;
}
