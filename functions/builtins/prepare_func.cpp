// "___Prepare": a substituted copy of a file or of a text.
#include "functions/builtins/prepare_func.h"
#include "base/heap_text.h"

#include "base/auto_char_ptr.h"
#include "base/code_page_437.h"
#include "base/error_log.h"
#include "base/text_scan.h"
#include "functions/builtins/prepare_args.h"
#include "platform/os/disk_files.h"
#include "platform/os/file_writer.h"
#include "platform/os/native_path.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr int kFileFailed = -1;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

std::optional<std::string> ReadWhole(const std::string& name) {
    const File in(platform::os::OpenFile(platform::os::NativePath(name.c_str()).c_str(), "rb"));
    if (!in)
        return std::nullopt;
    std::string content;
    char buffer[8192];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;)
        content.append(buffer, got);
    if (std::ferror(in.get()))
        return std::nullopt;
    return content;
}

// Writes every line feed as CR LF, as a file opened in text mode does.
std::string AsTextLines(const std::string& text) {
    std::string lines;
    lines.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            lines += '\r';
        lines += c;
    }
    return lines;
}

} // namespace

int CPrepare_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    const char* name = GetName();
    const CAutoCharPtr substituted(heap_text_failure_as_none(Substitute(context, argument)));
    if (empty(substituted.get())) {
        errplog(3530, "%s: Arguments missing", name);
        return 0;
    }
    const builtins::PrepareArgs args = builtins::ParsePrepareArgs(substituted.get());
    for (const std::string& word : args.unknown)
        errplog(3531, "%s: unknown Argument \"%s\"", name, word.c_str());
    // A name cut to fit would name another file.
    std::optional<std::string> input;
    if (args.input.size() <= builtins::kPrepareInputMax)
        input = args.inlineText ? args.inlineText : ReadWhole(args.input);
    if (!input) {
        errplog(3532, "%s: infile, ReadError \"%s\"", name, args.input.c_str());
        return kFileFailed;
    }
    // A replaced file takes its new text only when that is whole; an appended one keeps what it
    // held when the text cannot be added whole.
    const std::string outputPath = platform::os::NativePath(args.output.c_str());
    platform::os::ReplacingFile replacing;
    const bool opened = args.output.size() <= builtins::kPrepareOutputMax &&
                        (args.append || replacing.Open(outputPath.c_str()) == 0);
    if (!opened) {
        errplog(3532, "%s: outfile, OpenError \"%s\"", name, args.output.c_str());
        return kFileFailed;
    }
    // The substitution works on texts: a file's NUL bytes are kept between its substituted parts.
    std::string content;
    for (std::size_t start = 0;;) {
        const std::size_t end = input->find('\0', start);
        const std::string part = input->substr(start, end - start);
        const CAutoCharPtr expanded(heap_text_failure_as_none(Substitute(context, part.c_str())));
        content += expanded.text();
        if (end == std::string::npos)
            break;
        content += '\0';
        start = end + 1;
    }
    if (args.convert)
        for (char& c : content)
            c = oem2ansi_char(c);
    if (args.inlineText)
        content = AsTextLines(content + '\n');
    const bool written = args.append
                             ? platform::os::AppendFileContents(outputPath.c_str(), content) == 0
                             : replacing.Write(content) == 0 && replacing.Commit() == 0;
    if (!written) {
        errplog(3532, "%s: outfile, OpenError \"%s\"", name, args.output.c_str());
        return kFileFailed;
    }
    return 0;
}
