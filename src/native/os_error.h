#pragma once
// Text of an operating-system error code, as users see it in messages.
#include <string>

namespace talvor {

// The system's message for `code` followed by the code itself,
// e.g. "Permission denied (os error 13)".
std::string os_error_text(int code);

}  // namespace talvor
