// Whoever dials (root here), a link takes no interface it did not make for
// its user, and no address or route that belongs to another interface: the
// attempt is refused with the conflict named, and the machine's interfaces
// (their TUN flags too) and routes stay as they were.
#include "link_fixture.h"

namespace corvane::dialup::testing {
namespace {

using LinkClaims = LinkTest;

TEST_F(LinkClaims, AnotherInterfacesAddressRouteOrTunIsRefusedAndLeftAsItWas) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> arrange;  // ip commands
    const char* extra;
    const char* says;
  };
  const std::vector<std::string> dummy = {"link", "add", "cvlan0", "type", "veth", "peer", "name", "cvlan1"};
  const std::vector<std::string> up = {"link", "set", "cvlan0", "up"};
  for (const Case& c : {
           // Made with packet information on: an attach would turn it off.
           Case{"a persistent interface root made for something else",
                {{"tuntap", "add", "dev", "victim0", "mode", "tun", "pi"},
                 {"addr", "add", "10.99.0.1/32", "dev", "victim0"}},
                "interface=victim0\n",
                "the network interface victim0 already exists and is not yours"},
           Case{"a route to the remote address in a table other than main",
                {dummy, up, {"route", "add", "10.213.7.0/24", "dev", "cvlan0", "table", "default"}},
                "",
                "a route to 10.213.7.0/24 through cvlan0 already covers the remote address 10.213.7.2 "
                "(routing table default)"},
           Case{"a blackhole route to the remote address",
                {{"route", "add", "blackhole", "10.213.7.0/25", "table", "100"}},
                "",
                "a blackhole route to 10.213.7.0/25 already covers the remote address 10.213.7.2 "
                "(routing table 100)"},
           // A /31 holds the local address and not the remote one.
           Case{"the local address inside another interface's network",
                {dummy, {"addr", "add", "10.213.7.0/31", "dev", "cvlan0"}, up},
                "",
                "the local address 10.213.7.1 is inside 10.213.7.0/31, the network of cvlan0"},
           Case{"the remote address inside another interface's network",
                {dummy, {"addr", "add", "10.213.7.200/24", "dev", "cvlan0"}, up},
                "",
                "a route to 10.213.7.0/24 through cvlan0 already covers the remote address "
                "10.213.7.2"},
           Case{"the local address on another interface",
                {dummy, {"addr", "add", std::string(kPcAddress) + "/32", "dev", "cvlan0"}, up},
                "",
                "the local address 10.213.7.1 already belongs to cvlan0"},
           Case{"the remote address on another interface",
                {dummy, {"addr", "add", std::string(kDeviceAddress) + "/32", "dev", "cvlan0"}, up},
                "",
                "the remote address 10.213.7.2 already belongs to cvlan0"},
       }) {
    SCOPED_TRACE(c.what);
    for (const auto& args : c.arrange) {
      std::vector<std::string> argv = {"ip"};
      argv.insert(argv.end(), args.begin(), args.end());
      ASSERT_EQ(testbed::Run(argv), 0) << argv[1];
    }
    std::string entry = std::string("Claim ") + c.what;
    AddEntry(entry, Line().slavePath(), c.extra);
    std::string before, after, output;
    testbed::Run({"ip", "-4", "addr", "show"}, &before);
    std::string links, linksAfter;
    testbed::Run({"ip", "-d", "link", "show"}, &links);
    std::string routes, routesAfter;
    testbed::Run({"ip", "-4", "route", "show", "table", "all"}, &routes);
    // As a login in the namespace would run it: with the namespace's /sys.
    int status = testbed::Run({"ip", "netns", "exec", pc_->name(), ProgramBeside("corvane-dial"),
                               "up", entry},
                              &output);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << output;
    EXPECT_NE(output.find("RAS error 633"), std::string::npos) << output;
    testbed::Run({"ip", "-4", "addr", "show"}, &after);
    testbed::Run({"ip", "-4", "route", "show", "table", "all"}, &routesAfter);
    testbed::Run({"ip", "-d", "link", "show"}, &linksAfter);
    EXPECT_EQ(after, before);
    EXPECT_EQ(linksAfter, links) << "an interface's settings changed";
    EXPECT_EQ(routesAfter, routes);
    testbed::Run({"ip", "link", "del", "victim0"});
    testbed::Run({"ip", "link", "del", "cvlan0"});
    testbed::Run({"ip", "route", "flush", "table", "100"});
  }
}

// What cannot be read counts against the link: with netlink refused, the
// interfaces and routes are unknown, and the attempt ends saying so.
TEST_F(LinkClaims, InterfacesAndRoutesThatCannotBeReadRefuseTheDial) {
  AddEntry("Unread", Line().slavePath());
  std::string output;
  int status = testbed::Run({"ip", "netns", "exec", pc_->name(), ProgramBeside("without_netlink"),
                             ProgramBeside("corvane-dial"), "up", "Unread"},
                            &output);
  EXPECT_EQ(status, 1) << output;
  EXPECT_NE(output.find("cannot read the interfaces' addresses (rtnetlink socket: Permission denied); the link "
                        "is refused"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("RAS error 633"), std::string::npos) << output;
}

}  // namespace
}  // namespace corvane::dialup::testing
