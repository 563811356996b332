#pragma once
// Texts handed to the client in the arguments of its commands: a text in single quotes, a quote
// inside doubled, so that the client reads each back whole. Pure function.

#include <string>

std::string ClientQuoted(const std::string& text);
