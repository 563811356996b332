#pragma once
// The argument of the text record writers "___WriteSDF", "___WriteSTD" and "___WriteRecInfo":
// the file name, the options ("-all", "-one", "-a", "-o", "-cdf", "-sdf", "-tab", in any case),
// for "___WriteSDF" the bare word "cdf" or "sdf", and the field list of CDF and tab. Unknown
// options are logged (3180) and skipped. Any thread.

#include "exchange/textrecords/text_record_fields.h"

#include <string>
#include <vector>

namespace textrecords {

// The function that writes: its formats and which options count.
enum class WriterKind { Sdf, Std, RecInfo };
enum class TextFormat { Sdf, Cdf, Tab, Std, RecInfo };
// Where the records come from: the context's selection (or all), all, the current one.
enum class RecordSource { Default, All, One };
// How the file is chosen: asked for, given with "-a" (append), given with "-o" (overwrite).
enum class FileTarget { Ask, Append, Overwrite };

struct WriteOptions {
    std::string fileName; // without surrounding blanks
    TextFormat format = TextFormat::Sdf;
    RecordSource source = RecordSource::Default;
    FileTarget target = FileTarget::Ask;
    std::string fieldList; // what follows the options
};

// The substituted argument read for the writer of that kind. The format is the kind's own
// unless "___WriteSDF" chose CDF or tab.
WriteOptions ParseWriteOptions(const std::string& argument, WriterKind kind);
// The number of commas, semicolons and blanks in the text.
int CountFieldListSeparators(const std::string& text);
// The numbers of the known fields the list names, in its order (names cut to 64 characters and
// upper-cased; at most one more name than separators); all fields when it names none.
std::vector<int> ParseFieldList(ITextRecordFields& fields, const std::string& text);

} // namespace textrecords
