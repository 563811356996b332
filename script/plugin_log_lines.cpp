// The texts plug-in libraries log, kept for the caller of their function.
#include "script/plugin_log_lines.h"

#include "base/secret_mask.h"

namespace {

thread_local PluginLogLines* t_innermost = nullptr;

} // namespace

PluginLogLines::PluginLogLines() : m_outer(t_innermost) {
    t_innermost = this;
}

PluginLogLines::~PluginLogLines() {
    t_innermost = m_outer;
}

void PluginLogLines::Keep(const char* text1, const char* text2) {
    if (t_innermost == nullptr)
        return;
    const char* text = text2 != nullptr && *text2 != '\0' ? text2 : text1;
    if (text != nullptr && *text != '\0')
        t_innermost->m_lines.push_back(MaskSecrets(text));
}
