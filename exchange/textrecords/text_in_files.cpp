// The file set of the text record readers.
#include "exchange/textrecords/text_in.h"

#include "base/error_log.h"
#include "base/text_scan.h"

#include <cstring>
#include <strings.h>
#include <vector>

namespace textrecords {

namespace {

constexpr int kMaxWords = 5;

// Whether the word is the kind keyword (any case) with a blank or the end behind it.
bool IsKindWord(const char* word, const char* keyword) {
    return strncasecmp(word, keyword, 3) == 0 && (word[3] == '\0' || word[3] == ' ');
}

} // namespace

TextInFiles ParseTextInFiles(const std::string& text) {
    TextInFiles files;
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    char* cursor = buffer.data();
    int others = 0;
    for (int position = 1; position <= kMaxWords && cursor != nullptr; ++position) {
        const char* word = getnextarg(&cursor);
        if (word == nullptr)
            break;
        if (IsKindWord(word, "sdf")) {
            files.kind = TextInKind::Sdf;
        } else if (IsKindWord(word, "cdf")) {
            files.kind = TextInKind::Cdf;
        } else if (std::strcmp(word, "-c") == 0 || std::strcmp(word, "-c1") == 0) {
            files.conversion = 1;
        } else if (std::strcmp(word, "-c0") == 0) {
            files.conversion = 0;
        } else if (others == 0) {
            files.dataFile = word;
            ++others;
        } else if (others == 1) {
            files.descriptionFile = word;
            ++others;
        } else {
            errplog(3244, "Argument # %d: ??? \"...%s\"", position, word);
        }
    }
    return files;
}

} // namespace textrecords
