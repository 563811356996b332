#include "base/split_cmd_line.h"

#include "base/heap_text.h"
#include "base/text_compare.h"
#include "base/text_scan.h"
#include "platform/os/module_path.h"

#include <cstring>

SplitCmdLine::SplitCmdLine() = default;

SplitCmdLine::SplitCmdLine(const char* text) {
    Split(text);
}

SplitCmdLine::~SplitCmdLine() {
    Clear();
}

void SplitCmdLine::Clear() {
    str_free(&m_arguments);
    str_free(&m_exePath);
    str_free(&m_commandLine);
    m_argStart = nullptr;
    m_argc = 0;
    m_argv = {};
}

void SplitCmdLine::Split(const char* text) {
    Clear();

    char path[300];
    if (GetModuleFileNameA(nullptr, path, sizeof path) == 0)
        path[0] = '\0';
    const int path_length = static_cast<int>(std::strlen(path));
    // str_append makes a heap text even of an empty path, so argument 0 is never null.
    str_append(&m_exePath, path);
    str_append(&m_commandLine, "\"");
    str_append(&m_commandLine, path);
    str_append(&m_commandLine, "\"");
    m_argStart = m_commandLine + std::strlen(m_commandLine);

    const char* rest = nullptr;
    if (!empty(text)) {
        rest = text;
        if (path_length > 0) {
            if (text[0] == '"' && pathnicmp(text + 1, path, path_length) == 0 &&
                text[path_length + 1] == '"')
                rest = text + path_length + 2;
            else if (pathnicmp(text, path, path_length) == 0)
                rest = text + path_length;
        }
        rest = skipspace(rest);
    }
    if (!empty(rest)) {
        m_arguments = str_dup(rest);
        str_append(&m_commandLine, " ");
        str_append(&m_commandLine, rest);
        m_argStart = skipspace(m_commandLine + path_length + 2);
    }

    // Every argument takes at least one character and one separator, so half the text's length
    // and three places hold argument 0, all arguments and the closing null.
    const size_t room = (text ? std::strlen(text) : 0) / 2 + 3;
    m_argv.assign(room, nullptr);
    m_argv[0] = m_exePath;
    m_argc = 1;
    char* cursor = m_arguments;
    while (static_cast<size_t>(m_argc) < room - 1) {
        char* argument = getnextarg(&cursor);
        if (!argument)
            break;
        m_argv[m_argc++] = argument;
    }
}
