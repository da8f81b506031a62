// RasDialA, RasGetConnectStatusA and RasHangUpA on top of the dial-up
// service's client: the Win32 records in, the service's link status out.
#include <errno.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "attempt/attempt_record.h"
#include "attempt/published_link.h"
#include "dialup/link_client.h"
#include "real_services.h"
#include "win32/ras.h"

namespace corvane::platform::real {
namespace {

corvane::dialup::LinkHandle ToLink(HRASCONN connection) {
  auto value = reinterpret_cast<std::uintptr_t>(connection);
  return value > 0xFFFFFFFFu ? 0 : static_cast<corvane::dialup::LinkHandle>(value);
}

HRASCONN ToHandle(corvane::dialup::LinkHandle link) {
  return reinterpret_cast<HRASCONN>(static_cast<std::uintptr_t>(link));
}

// A field of a caller's record may lack its terminator; read at most its size.
std::string Field(const char* text, std::size_t size) {
  return std::string(text, strnlen(text, size));
}

void CopyCut(char* out, std::size_t size, const std::string& text) {
  std::size_t n = std::min(size - 1, text.size());
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

class RemoteAccessService final : public RemoteAccess {
 public:
  DWORD Dial(LPRASDIALEXTENSIONS, LPCSTR phonebook, LPRASDIALPARAMSA params, DWORD,
             LPVOID notifier, LPHRASCONN connection) override {
    if (!connection) return ERROR_INVALID_PARAMETER;
    *connection = nullptr;
    if (!params) return ERROR_INVALID_PARAMETER;
    if (params->dwSize != sizeof(RASDIALPARAMSA)) return ERROR_INVALID_SIZE;
    corvane::dialup::DialRequest request;
    request.entry = Field(params->szEntryName, sizeof params->szEntryName);
    request.number = Field(params->szPhoneNumber, sizeof params->szPhoneNumber);
    if (phonebook) request.phonebook = Field(phonebook, 4096);
    corvane::dialup::LinkHandle link = 0;
    std::string problem;
    attempt::NoteDialStarted(request.entry);
    DWORD result = client_.Dial(request, &link, &problem);
    if (result != 0) attempt::NoteDialFailed(result, problem);
    Remember(link, request.entry);
    // A launcher shows only its own failure dialog; a terminal it was started
    // from gets the reason.
    if (!problem.empty()) std::fprintf(stderr, "corvane: %s\n", problem.c_str());
    *connection = ToHandle(link);
    // Without a notifier the caller expects the dial to be over on return.
    if (!notifier && link != 0 && result == 0) result = WaitForOutcome(link);
    return result;
  }

  DWORD GetConnectStatus(HRASCONN connection, LPRASCONNSTATUSA status) override {
    if (!status) return ERROR_BUFFER_INVALID;
    if (status->dwSize != sizeof(RASCONNSTATUSA)) return ERROR_INVALID_SIZE;
    corvane::dialup::LinkStatus link;
    if (DWORD error = client_.Status(ToLink(connection), &link)) return error;
    status->rasconnstate = link.state;
    status->dwError = link.error;
    NoteOutcome(connection, link);
    CopyCut(status->szDeviceType, sizeof status->szDeviceType, link.deviceType);
    CopyCut(status->szDeviceName, sizeof status->szDeviceName, link.deviceName);
    return 0;
  }

  DWORD HangUp(HRASCONN connection) override {
    const std::string entry = Forget(ToLink(connection));
    if (!entry.empty()) attempt::NoteHangUp(program_invocation_short_name, attempt::ReadPublished(entry).facts);
    return client_.HangUp(ToLink(connection));
  }

 private:
  // The attempt's record learns how the dial ended from the status queries
  // that see it end: the link's own sentence when it failed, its addresses
  // and interface once it is up.
  void NoteOutcome(HRASCONN connection, const corvane::dialup::LinkStatus& link) {
    const bool failed = link.error != 0 && link.error != PENDING;
    if (!failed && link.state != RASCS_Connected) return;
    const std::string entry = EntryOf(ToLink(connection));
    if (entry.empty()) return;
    const attempt::Published published = attempt::ReadPublished(entry);
    if (failed) attempt::NoteDialFailed(link.error, published.problem);
    else attempt::NoteConnected(published.facts);
  }

  void Remember(corvane::dialup::LinkHandle link, const std::string& entry) {
    if (link == 0) return;
    std::lock_guard lock(entriesMutex_);
    entries_[link] = entry;
  }
  std::string EntryOf(corvane::dialup::LinkHandle link) {
    std::lock_guard lock(entriesMutex_);
    auto found = entries_.find(link);
    return found == entries_.end() ? std::string() : found->second;
  }
  std::string Forget(corvane::dialup::LinkHandle link) {
    std::lock_guard lock(entriesMutex_);
    auto found = entries_.find(link);
    if (found == entries_.end()) return {};
    std::string entry = std::move(found->second);
    entries_.erase(found);
    return entry;
  }

  DWORD WaitForOutcome(corvane::dialup::LinkHandle link) {
    for (;;) {
      corvane::dialup::LinkStatus s;
      if (DWORD error = client_.Status(link, &s)) return error;
      if (s.error != 0 && s.error != PENDING) return s.error;
      if (s.state == RASCS_Connected) return 0;
    }
  }

  corvane::dialup::LinkClient& client_ = corvane::dialup::TheLinkClient();
  // The entry each live handle dialled, for the attempt's record.
  std::mutex entriesMutex_;
  std::map<corvane::dialup::LinkHandle, std::string> entries_;
};

}  // namespace

RemoteAccess& TheRemoteAccess() {
  static RemoteAccessService service;
  return service;
}

}  // namespace corvane::platform::real
