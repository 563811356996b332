#pragma once
// The name of this computer: the process environment's COMPUTERNAME, which the session's start-up
// environment exports, else the host name. Every part of the system that names this computer
// reads it here, so that all of them name the same one. Any thread.

#include <string>

namespace platform::os {

// COMPUTERNAME when it holds more than blanks, else the host name; empty when there is neither.
std::string ComputerName();

} // namespace platform::os
