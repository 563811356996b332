#pragma once
// The words of a shell command's arguments, split as the base library splits arguments: at
// white space outside quoted pieces and parentheses, a word that is one quoted piece losing its
// quotes. Pure functions.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// At most most words of the arguments (none for no arguments); the rest is dropped.
std::vector<std::string> CommandWords(const std::optional<std::string>& arguments,
                                      std::size_t most);
// The word at index, empty when there are fewer words.
const std::string& WordAt(const std::vector<std::string>& words, std::size_t index);
