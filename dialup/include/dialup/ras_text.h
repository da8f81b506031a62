// Words for RAS connection states and error codes, for people reading a
// status line or an error message.
#pragma once
#include <string>

#include "win32/types.h"

namespace corvane::dialup {

std::string StateName(DWORD rasconnstate);
std::string ErrorText(DWORD rasError);
// The words and the code together, as every message gives them: "hung up,
// RAS error 631".
std::string ErrorWithCode(DWORD rasError);

}  // namespace corvane::dialup
