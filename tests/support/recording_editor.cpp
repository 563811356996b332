#include "support/recording_editor.h"

#include "support/temp_dir.h"
#include "support/text_lines.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace testsupport {

RecordingEditor::RecordingEditor(const std::string& directory)
    : m_program(directory + "/editor.sh"), m_log(directory + "/editor.log") {
    // One short append per start: the line is whole even when starts overlap.
    WriteFile(m_program, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + m_log + "'\n");
    std::filesystem::permissions(m_program, std::filesystem::perms::owner_all);
}

std::vector<std::string> RecordingEditor::Arguments(std::size_t expected) const {
    std::vector<std::string> lines;
    // The editor runs on after its start: its line comes when it ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        lines = Lines(ReadFile(m_log));
        if (lines.size() >= expected || std::chrono::steady_clock::now() > deadline)
            return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace testsupport
