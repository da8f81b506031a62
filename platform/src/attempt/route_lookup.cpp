/*
 * Picks the interface that carries an IPv4 destination by scanning the text of /proc/net/route. A
 * route is a candidate when it is up and the destination, masked, equals its network. The longest
 * mask wins, and the lower metric breaks a tie. The one-argument form only reads the file and
 * hands its text to the parser.
 */
#include "attempt/route_lookup.h"

#include <fstream>
#include <sstream>

namespace corvane::platform::attempt {

std::string InterfaceFor(std::uint32_t destination, const std::string& routeTable) {
  std::istringstream lines(routeTable);
  std::string line;
  std::getline(lines, line);  // the column names
  std::string best;
  int bestPrefix = -1;
  unsigned long bestMetric = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string name, network, gateway, flags, refs, use, metric, mask;
    // Rows with fewer than eight fields are skipped, and fields after the mask are ignored.
    if (!(fields >> name >> network >> gateway >> flags >> refs >> use >> metric >> mask)) continue;
    // The table holds addresses as the kernel stores them (network order)
    // printed as host-order hex numbers: comparing them as read is right.
    std::uint32_t net = 0, netmask = 0;
    unsigned long up = 0, cost = 0;
    try {
      net = static_cast<std::uint32_t>(std::stoul(network, nullptr, 16));
      netmask = static_cast<std::uint32_t>(std::stoul(mask, nullptr, 16));
      up = std::stoul(flags, nullptr, 16);
      cost = std::stoul(metric);
    } catch (const std::exception&) {
      continue;
    }
    if (!(up & 0x1) || (destination & netmask) != net) continue;  // RTF_UP
    const int prefix = __builtin_popcount(netmask);
    // On an equal prefix and an equal metric, the earlier row is kept.
    if (prefix > bestPrefix || (prefix == bestPrefix && cost < bestMetric)) {
      best = name;
      bestPrefix = prefix;
      bestMetric = cost;
    }
  }
  return best;
}

std::string InterfaceFor(std::uint32_t destination) {
  std::ifstream in("/proc/net/route");
  std::ostringstream table;
  // If the file cannot be opened, the text stays empty and the result is "".
  table << in.rdbuf();
  return InterfaceFor(destination, table.str());
}

}  // namespace corvane::platform::attempt
