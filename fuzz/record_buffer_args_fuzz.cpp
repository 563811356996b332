// The argument texts of the named-record-buffer function and of the XML export functions: the
// first byte chooses the reader, the rest is the text. Each reader keeps within the text and
// gives pieces that put together stand in it as read: the action of a word and the special
// names, a FIELD=value word, a KEY=value pair, the call "(recordbuffer NAME text)", the words of
// "___WriteQelXml" and "___WriteXmlSchema", a record list's value and key.
#include "exchange/xml_export_args.h"
#include "functions/builtins/record_buffer_args.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

void Check(bool holds) {
    if (!holds)
        std::abort();
}

bool HasLowerCase(const std::string& text) {
    for (const char c : text)
        if (c >= 'a' && c <= 'z')
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The C-string readers see the text up to its first NUL.
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string text = bytes.c_str();
    switch (data[0] % 8) {
    case 0: {
        using builtins::RecordBufferAction;
        const RecordBufferAction action = builtins::FindRecordBufferAction(text.c_str());
        if (action == RecordBufferAction::WriteXml)
            Check(strncasecmp(text.c_str(), "writeXmlBase", 12) != 0);
        if (action != RecordBufferAction::Unknown)
            Check(text.size() >= 3);
        const builtins::RecordBufferSpecial special =
            builtins::SpecialRecordBufferName(text.c_str());
        Check(special == builtins::RecordBufferSpecial::None || text.size() >= 11);
        break;
    }
    case 1: {
        const auto assignment = builtins::ReadFieldAssignment(text.c_str());
        Check(assignment.has_value() == (text.find('=') != std::string::npos));
        if (assignment) {
            Check(assignment->field.find('=') == std::string::npos);
            const std::string joined = assignment->field + "=" + assignment->value;
            Check(text.size() >= joined.size() &&
                  text.compare(text.size() - joined.size(), joined.size(), joined) == 0);
        }
        break;
    }
    case 2: {
        IExportXmlDoc::ExtraFields extra;
        builtins::AddExtraPair(extra, text.c_str());
        Check(extra.size() == 1);
        const auto& [key, value] = *extra.begin();
        Check(key.find('=') == std::string::npos);
        Check((text.find('=') == std::string::npos ? key : key + "=" + value) == text);
        break;
    }
    case 3: {
        const std::string call = "(" + text;
        const auto read = builtins::ReadRecordBufferCall(call.c_str());
        if (read) {
            Check(read->length >= 14 && read->length <= call.size());
            Check(call[read->length - 1] == ')');
            Check(read->name.size() + read->text.size() < read->length);
        }
        break;
    }
    case 4: {
        const auto args = exchange::ReadWriteQelXmlArgs(bytes);
        if (args) {
            Check(!args->map.empty() && !args->file.empty() && !args->function.empty());
            Check(!HasLowerCase(args->map));
            Check(args->file.size() + args->function.size() + args->rest.size() <= bytes.size());
        }
        break;
    }
    case 5: {
        const auto args = exchange::ReadWriteXmlSchemaArgs(bytes);
        if (args) {
            Check(!args->file.empty() && !args->relation.empty());
            for (const std::string& folder : args->folders)
                Check(!folder.empty() && !HasLowerCase(folder));
        }
        break;
    }
    case 6: {
        const exchange::MapEntryTarget target = exchange::ReadMapEntryValue(bytes);
        Check(target.name.size() <= bytes.size());
        Check(target.flag == '0' || bytes.find(target.flag) != std::string::npos);
        Check(target.name.find(' ') == std::string::npos);
        break;
    }
    default: {
        const std::optional<LONG> id = exchange::RecordIdOfKey(bytes);
        if (id) {
            Check(*id >= 0);
            // The number is the key's leading digits.
            const std::string digits = std::to_string(*id);
            const std::size_t start = bytes.find_first_not_of('0');
            Check(*id == 0 || bytes.compare(start, digits.size(), digits) == 0);
        } else {
            Check(bytes.empty() || bytes[0] < '0' || bytes[0] > '9' || bytes.size() >= 10);
        }
        break;
    }
    }
    return 0;
}
