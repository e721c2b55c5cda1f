#pragma once

#include <string>

namespace bench {

// Logs a teacher in through the backend facade (blocking); false when that
// fails.
bool LogInTeacher(const std::string& account, const std::string& password);

}  // namespace bench
