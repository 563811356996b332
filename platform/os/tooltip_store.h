#pragma once
// The calling thread's tooltip texts by command id, standing in for a thread's tool-tip control.
// Each thread sees only its own store; no lock.

#include <optional>
#include <string>

namespace platform::os {

// The tooltip text the calling thread registered for the id, if any.
std::optional<std::string> FindThreadToolTip(int id);
// Registers the text for the id on the calling thread; an id already known keeps its text.
void AddThreadToolTip(int id, const std::string& text);

} // namespace platform::os
