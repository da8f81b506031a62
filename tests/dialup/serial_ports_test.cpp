// The serial port listing, from a fixture /dev and /sys laid out as Linux
// lays them out for a USB adapter with a by-id name, a USB modem without
// one, built-in UARTs with and without a chip, and an unplugged adapter's
// leftover name.
#include <gtest/gtest.h>

#include <filesystem>

#include "serial_ports.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using corvane::setup::ListSerialPorts;
using corvane::setup::SerialPort;

class SerialPorts : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* node : {"ttyUSB0", "ttyUSB1", "ttyACM0", "ttyS0", "ttyS1", "ttyS10", "ttyprintk", "tty1"})
      dir_.Write(std::string("dev/") + node, "");
    fs::create_directories(root_ / "dev/serial/by-id");
    fs::create_symlink("../../ttyUSB0", root_ / "dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1ABC-if00-port0");
    fs::create_symlink("../../ttyUSB1", root_ / "dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0");
    fs::create_symlink("../../ttyUSB7", root_ / "dev/serial/by-id/usb-Gone_Adapter-if00-port0");
    // sysfs: ttyUSB0's strings sit two folders above its device link (a
    // port of a USB interface), ttyACM0's one folder above (the interface);
    // ttyUSB1 has none, so its by-id name speaks for it.
    UsbTty("ttyUSB0", "usb1/1-1/1-1:1.0/ttyUSB0", "usb1/1-1", "FTDI", "FT232R USB UART");
    UsbTty("ttyACM0", "usb1/1-2/1-2:1.0", "usb1/1-2", "Acme", "Device Modem");
    UsbTty("ttyUSB1", "usb1/1-3/1-3:1.0/ttyUSB1", "", "", "");
    dir_.Write("sys/class/tty/ttyS0/type", "4\n");
    dir_.Write("sys/class/tty/ttyS1/type", "0\n");  // no chip behind it
    dir_.Write("sys/class/tty/ttyS10/type", "4\n");
  }

  void UsbTty(const std::string& name, const std::string& device, const std::string& strings, const std::string& maker,
              const std::string& model) {
    fs::create_directories(root_ / "sys/devices/pci0000:00" / device);
    if (!strings.empty()) {
      dir_.Write("sys/devices/pci0000:00/" + strings + "/manufacturer", maker + "\n");
      dir_.Write("sys/devices/pci0000:00/" + strings + "/product", model + "\n");
    }
    fs::create_directories(root_ / "sys/class/tty" / name);
    fs::create_symlink(root_ / "sys/devices/pci0000:00" / device, root_ / "sys/class/tty" / name / "device");
  }

  corvane::testing::TempDir dir_;
  fs::path root_{dir_.Path()};
};

TEST_F(SerialPorts, ListsAdaptersByIdWithMakerAndModelThenOtherUsbPortsThenRealUarts) {
  const std::string dev = (root_ / "dev").string();
  struct Expected {
    std::string path, kernelName, description;
  };
  const std::vector<Expected> expected = {
      {dev + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1ABC-if00-port0", "ttyUSB0", "FTDI FT232R USB UART"},
      {dev + "/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0", "ttyUSB1",
       "Prolific Technology Inc. USB-Serial Controller"},
      {dev + "/ttyACM0", "ttyACM0", "Acme Device Modem"},
      {dev + "/ttyS0", "ttyS0", "built-in serial port"},
      {dev + "/ttyS10", "ttyS10", "built-in serial port"},
  };
  std::vector<SerialPort> ports = ListSerialPorts({dev, (root_ / "sys").string()});
  ASSERT_EQ(ports.size(), expected.size());
  for (std::size_t i = 0; i < ports.size(); ++i) {
    EXPECT_EQ(ports[i].path, expected[i].path) << i;
    EXPECT_EQ(ports[i].kernelName, expected[i].kernelName) << i;
    EXPECT_EQ(ports[i].description, expected[i].description) << i;
  }
}

TEST_F(SerialPorts, AMachineWithoutPortsListsNone) {
  corvane::testing::TempDir empty;
  EXPECT_TRUE(ListSerialPorts({empty.Path() + "/dev", empty.Path() + "/sys"}).empty());
}

}  // namespace
