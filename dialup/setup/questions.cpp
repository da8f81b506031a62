/*
 * Asks questions at the terminal, prompting on standard output and reading answers line by line
 * from standard input. Ask loops until the caller's check accepts a trimmed answer, using the
 * fallback for an empty line. AskPort prints the ports and lets Ask take either a list number or a
 * path. Confirm loops until it gets a recognised yes or no. At end of input each of them returns
 * nothing.
 */
#include "questions.h"

#include <cstdio>
#include <iostream>

namespace corvane::setup {

std::optional<std::string> Ask(const std::string& question, const std::string& fallback,
                               const std::function<std::string(const std::string&)>& check) {
  for (;;) {
    std::cout << question << (fallback.empty() ? "" : " [" + fallback + "]") << ": " << std::flush;
    std::string answer;
    // End of input or a read error gives up. The newline keeps later output off the prompt's line.
    if (!std::getline(std::cin, answer)) {
      std::cout << "\n";
      return std::nullopt;
    }
    while (!answer.empty() && (answer.back() == ' ' || answer.back() == '\r')) answer.pop_back();
    while (!answer.empty() && answer.front() == ' ') answer.erase(0, 1);
    if (answer.empty()) answer = fallback;
    // An empty line with no fallback is refused without calling check.
    std::string problem = answer.empty() ? "an answer is needed" : check(answer);
    if (problem.empty()) return answer;
    std::cout << "  " << problem << "\n";
  }
}

void PrintPorts(const std::vector<SerialPort>& ports) {
  for (std::size_t i = 0; i < ports.size(); ++i) {
    std::cout << "  " << i + 1 << ") " << ports[i].path;
    // The kernel name is added only when the path does not contain it, as with by-id links.
    // /dev/ttyUSB0 shows none.
    if (ports[i].path.find(ports[i].kernelName) == std::string::npos) std::cout << " (" << ports[i].kernelName << ")";
    std::cout << ": " << ports[i].description << "\n";
  }
}

std::optional<std::string> AskPort(const std::vector<SerialPort>& ports,
                                   const std::function<std::string(const std::string&)>& check) {
  if (ports.empty()) {
    std::cout << "No serial port was found. Plug the device's cable or USB adapter in and run this again,\n"
                 "or type the path of its serial line.\n";
  } else {
    std::cout << "Serial ports on this machine:\n";
    PrintPorts(ports);
  }
  auto byNumber = [&](const std::string& answer) -> std::string {
    // Answers of one to three digits are tried as list numbers, which also keeps stoul far from
    // overflow. A number outside 1 to ports.size(), or a longer one, passes through as typed and
    // is judged as a path.
    if (!answer.empty() && answer.find_first_not_of("0123456789") == std::string::npos && answer.size() < 4) {
      std::size_t n = std::stoul(answer);
      if (n >= 1 && n <= ports.size()) return ports[n - 1].path;
    }
    return answer;
  };
  // With ports listed, pressing Enter picks number 1. The check sees the translated path, and the
  // accepted answer is translated the same way, so "2" returns ports[1].path.
  auto answer = Ask("The device's serial port (number or path)", ports.empty() ? "" : "1",
                    [&](const std::string& a) { return check(byNumber(a)); });
  if (!answer) return std::nullopt;
  return byNumber(*answer);
}

std::optional<bool> Confirm(const std::string& question) {
  for (;;) {
    std::cout << question << " [Y/n]: " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) {
      std::cout << "\n";
      return std::nullopt;
    }
    // Enter alone means yes. Any answer not listed here asks again.
    if (answer.empty() || answer == "y" || answer == "Y" || answer == "yes") return true;
    if (answer == "n" || answer == "N" || answer == "no") return false;
  }
}

}  // namespace corvane::setup
