// Text from outside (a modem's answer, a device's greeting, an entry name) as
// a log line or a terminal may show it.
#pragma once
#include <string>

namespace corvane::dialup {

// CR and LF as \r and \n, every other byte outside printable ASCII as \xNN:
// nothing in it can start a forged log line or reach a terminal as a control
// sequence.
std::string PrintableText(const std::string& text);

}  // namespace corvane::dialup
