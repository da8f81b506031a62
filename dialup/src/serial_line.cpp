/*
 * Opens and sets up a serial modem line for dialling, returning RAS error codes along with a
 * problem sentence. Open checks the speed, takes the line lock, opens the device, requires a
 * terminal and takes an exclusive flock. It then sets exclusive mode and raw 8N1 at the chosen
 * speed, with optional RTS/CTS, and flushes stale bytes. Any failure after the lock goes through
 * Fail, which closes the line and releases the lock. WatchCarrier later clears CLOCAL so that a
 * carrier drop is seen on the line.
 */
#include "dialup/serial_line.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "win32/ras.h"

namespace corvane::dialup {

// Maps a bit rate to its termios constant. A rate without one, such as 14400, gives 0, which Open
// refuses.
unsigned SpeedConstant(unsigned bps) {
  switch (bps) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    case 576000: return B576000;
    case 921600: return B921600;
    case 1000000: return B1000000;
    case 1152000: return B1152000;
    case 1500000: return B1500000;
    case 2000000: return B2000000;
    case 2500000: return B2500000;
    case 3000000: return B3000000;
    case 3500000: return B3500000;
    case 4000000: return B4000000;
    default: return 0;
  }
}

SerialLine::~SerialLine() { Close(); }

void SerialLine::Close() {
  if (fd_ >= 0 && owned_) {
    // Only on a line this process locked: another owner's modem stays up.
    // TIOCMBIC fails harmlessly on a pseudo-terminal, which has no modem lines.
    int dtr = TIOCM_DTR;
    // Dropping DTR tells the modem to hang up.
    ioctl(fd_, TIOCMBIC, &dtr);
    ioctl(fd_, TIOCNXCL);
  }
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  owned_ = false;
  lock_.Release();
}

DWORD SerialLine::Fail(DWORD error) {
  Close();
  return error;
}

DWORD SerialLine::Open(const Entry& entry, std::string& problem) {
  unsigned speed = SpeedConstant(entry.speed);
  if (speed == 0) {
    problem = "speed " + std::to_string(entry.speed) + " is not a standard line speed";
    return ERROR_PORT_NOT_AVAILABLE;
  }
  if (DWORD error = lock_.Take(entry.device, problem)) return error;
  // O_NONBLOCK keeps open from waiting for carrier while CLOCAL is not yet set.
  fd_ = open(entry.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    int err = errno;
    problem = entry.device + ": " + std::strerror(err);
    // A missing device, a busy device and any other failure map to three different RAS codes.
    return Fail(err == ENOENT || err == ENXIO || err == ENODEV ? ERROR_DEVICE_DOES_NOT_EXIST
                : err == EBUSY                                 ? ERROR_PORT_ALREADY_OPEN
                                                               : ERROR_PORT_NOT_AVAILABLE);
  }
  if (!isatty(fd_)) {
    problem = entry.device + " is not a serial line";
    return Fail(ERROR_PORT_NOT_AVAILABLE);
  }
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    problem = entry.device + " is in use by another program";
    return Fail(ERROR_PORT_ALREADY_OPEN);
  }
  owned_ = true;
  ioctl(fd_, TIOCEXCL);  // keeps unprivileged programs off the line; Close clears it
  termios tio{};
  if (tcgetattr(fd_, &tio) != 0) {
    problem = entry.device + ": " + std::strerror(errno);
    return Fail(ERROR_PORT_NOT_AVAILABLE);
  }
  cfmakeraw(&tio);
  tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | CSIZE);
  // CLOCAL ignores carrier while dialling, and HUPCL drops DTR when the last descriptor closes.
  tio.c_cflag |= CS8 | CREAD | CLOCAL | HUPCL;
  if (entry.flow == FlowControl::RtsCts) tio.c_cflag |= CRTSCTS;
  // With VMIN 1 and VTIME 0, a blocking read returns as soon as one byte is there.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  if (tcsetattr(fd_, TCSANOW, &tio) != 0) {
    problem = entry.device + ": " + std::strerror(errno);
    return Fail(ERROR_PORT_NOT_AVAILABLE);
  }
  // Discards bytes queued before the new settings took effect.
  tcflush(fd_, TCIOFLUSH);
  return 0;
}

void SerialLine::WatchCarrier() {
  termios tio{};
  if (tcgetattr(fd_, &tio) != 0) return;
  tio.c_cflag &= ~CLOCAL;
  tcsetattr(fd_, TCSANOW, &tio);
}

}  // namespace corvane::dialup
