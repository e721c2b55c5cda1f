#pragma once

#include <QString>

#include <string>

namespace velqo {

// The page the speed-test window shows, from "mirolan.cfg" of the program
// folder: the text "speedtest" of the group "application.devicetest". Only
// an http or https address is taken; anything else (no file, no key, another
// scheme) gives the development backend's page on its default port.
QString SpeedTestPageAddress();
QString SpeedTestPageAddress(const std::string& config_path);

// The development backend's speed-test page on its default port.
inline constexpr char kDefaultSpeedTestPage[] = "http://127.0.0.1:18680/client/speed-test";

}  // namespace velqo
