// probe_device ADDRESS: the launcher's reachability probe as a Windows
// program, for the Wine tests of the system's ICMP service. The exit status is
// PingDevice's answer: 1 when the address answered, 0 when not.
#include "launcher/reachability_probe.h"

int main(int argc, char** argv) { return argc > 1 ? PingDevice(argv[1]) : 2; }
