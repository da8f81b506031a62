// Asking the administrator at the terminal for what the command line left
// out. Every answer is checked by the caller's rule and asked again while
// the rule refuses it; end of input gives up.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "serial_ports.h"

namespace corvane::setup {

// `check` gives "" for an acceptable answer, else why not (printed before
// the question is asked again). An empty answer means `fallback` when
// there is one. Nothing at end of input.
std::optional<std::string> Ask(const std::string& question, const std::string& fallback,
                               const std::function<std::string(const std::string&)>& check);

// One of `ports` by its number in the printed list, or any path typed.
std::optional<std::string> AskPort(const std::vector<SerialPort>& ports,
                                   const std::function<std::string(const std::string&)>& check);

// "y" or Enter: true; "n": false; nothing at end of input.
std::optional<bool> Confirm(const std::string& question);

// The ports, one a line, numbered from 1.
void PrintPorts(const std::vector<SerialPort>& ports);

}  // namespace corvane::setup
