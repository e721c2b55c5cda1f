#pragma once

#include <cstddef>
#include <string>

namespace velqo {

// The parameters of a launch link, one 8-bit (UTF-8) text each, in the
// link's key order; all empty when the link lacks them. "timestemp" is the
// key as links spell it.
struct UrlLaunchParams {
    std::string courseUuid;
    std::string courseDate;
    std::string startTime;
    std::string endTime;
    std::string subject;
    std::string studentName;
    std::string courseType;
    std::string studentSex;
    std::string subjectVersion;
    std::string studyStatus;
    std::string grade;
    std::string monthPoint;
    std::string termPoint;
    std::string otherPoint;
    std::string classStatus;
    std::string user;
    std::string userPwd;
    std::string timestemp;
};

// Links longer than this (before decoding) are not read at all: a link
// carries a course and an account, a few hundred bytes.
constexpr std::size_t kMaxLaunchLinkBytes = 16384;

// The value of the first occurrence of key "=" anywhere in the text (not
// only at a parameter's start), up to the next "&"; when no occurrence is
// followed by "&" on its line, the first one's value to the end of its
// line; empty when the key never occurs with "=". Linear in the text.
std::string GetUrlParam(const std::string& url, const std::string& key);

// The launch text of a process argument: percent-decoded, then made valid
// UTF-8. Empty (and false) for an argument longer than kMaxLaunchLinkBytes.
bool DecodeLaunchLink(const std::string& argument, std::string* text);

// Every parameter read from a decoded launch text.
UrlLaunchParams ReadUrlLaunchParams(const std::string& text);

// The course item the session store takes: the course's parameters as JSON
// strings and "enter" true, as an indented JSON document.
std::string BuildLaunchCourseRecord(const UrlLaunchParams& params);

}  // namespace velqo
