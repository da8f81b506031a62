// The program works in the folder it was started in.
#include "start_folder.h"

namespace corvane::framework {

std::string EnterStartFolder() { return {}; }

}  // namespace corvane::framework
