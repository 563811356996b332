#pragma once
// One record of the menu command table: the command's function text, argument, display text,
// bitmap name and whether a tooltip was registered for its id. Plain data; the table that holds
// it says which lock guards it.

#include <string>

template <class T> class CTWydCommand;

template <> class CTWydCommand<char> {
public:
    CTWydCommand() = default;
    CTWydCommand(const CTWydCommand&) = default;
    CTWydCommand& operator=(const CTWydCommand&) = default;
    virtual ~CTWydCommand() = default;

    std::string m_bitmapName;    // empty until a registration supplies one
    std::string m_command;       // the function text run when the command is chosen
    std::string m_argument;      // may be empty
    std::string m_text;          // the item's display text; empty until a registration supplies one
    int m_toolTipRegistered = 0; // 1 once a tooltip text was registered for the command's id
};
