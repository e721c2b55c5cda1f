#pragma once

#include <string>

namespace velqo {

// The source name the conversion log lines carry.
constexpr const char* kMsoLogSource = "mso2pdf";
// The prefix of the Word converter's step lines.
constexpr const char* kMsoStepArrow = "--------------------->";

// One INFO line under the conversion log's source name.
void MsoLog(const std::string& text);
// "==============>" followed by the thread's last error number.
void MsoLogLastError();

}  // namespace velqo
