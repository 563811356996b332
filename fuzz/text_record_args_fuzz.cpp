// The arguments of the text record functions: "___ReadRecInfo" with its file set, and
// the writers' options with the field list. The first byte chooses; the rest is the argument.
// Each reader keeps to its argument: the pieces it gives stand in the text.
#include "exchange/textrecords/read_rec_info_args.h"
#include "exchange/textrecords/text_in.h"
#include "exchange/textrecords/write_options.h"
#include "support/text_record_table.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool holds) {
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string text = bytes.c_str();
    switch (data[0] % 3) {
    case 0: {
        const ReadRecInfoArgs args = ParseReadRecInfoArgs(text);
        for (const std::string* item :
             {&args.command, &args.fileSet, &args.pre, &args.doCommand, &args.post})
            Check(item->find(';') == std::string::npos && text.find(*item) != std::string::npos);
        Check(args.deleteMode || args.updateFlag != 0 || args.insertFlag != 0 ||
              args.thirdFlag != 0);
        const textrecords::TextInFiles files = textrecords::ParseTextInFiles(args.fileSet);
        Check(files.conversion >= -1 && files.conversion <= 1);
        Check(files.dataFile.size() + files.descriptionFile.size() <= args.fileSet.size());
        break;
    }
    default: {
        const auto kind =
            data[0] % 3 == 1 ? textrecords::WriterKind::Sdf : textrecords::WriterKind::RecInfo;
        const textrecords::WriteOptions options = textrecords::ParseWriteOptions(text, kind);
        Check(options.fileName.size() <= text.size());
        Check(text.find(options.fieldList) != std::string::npos);
        testsupport::TextRecordTable table({{"NAME", 'C', 10, 0}, {"PRICE", 'N', 8, 2}});
        const std::vector<int> fields = textrecords::ParseFieldList(table, options.fieldList);
        Check(!fields.empty());
        for (const int n : fields)
            Check(n == 0 || n == 1);
        break;
    }
    }
    return 0;
}
