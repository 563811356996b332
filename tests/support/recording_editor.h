#pragma once
// A stand-in text editor for the tests of the functions that open files in the editor: a small
// script that appends each argument it gets to a log file as one line and ends. The setting
// VANTREL_EDITOR names it.

#include <string>
#include <vector>

namespace testsupport {

class RecordingEditor {
public:
    // Writes the script "editor.sh" and its log "editor.log" into the directory (absolute).
    explicit RecordingEditor(const std::string& directory);

    // The value of VANTREL_EDITOR that starts the script.
    const std::string& Program() const { return m_program; }
    // The arguments recorded so far, one per start, waiting up to 30 s for the count expected.
    std::vector<std::string> Arguments(std::size_t expected) const;

private:
    std::string m_program;
    std::string m_log;
};

} // namespace testsupport
