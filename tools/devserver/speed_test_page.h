#pragma once

// The speed-test page: a page that times downloads from and uploads to this
// server in the browser and shows both speeds in Mbit/s.

#include "tools/devserver/api_reply.h"

#include <cstddef>
#include <string>

namespace velqo {

// The largest download and the size the page asks for; an upload is at
// most kSpeedTestChunk as well (below the JSON body cap).
inline constexpr std::size_t kSpeedTestMaxDownload = 8 * 1024 * 1024;
inline constexpr std::size_t kSpeedTestChunk = 512 * 1024;

HttpAnswer SpeedTestPage();
// Writes the download's bytes (kSpeedTestMaxDownload of them) to path, from
// which every download is sent; false when it cannot.
bool WriteSpeedTestFile(const std::string& path);
// bytes_text: the requested size in decimal; empty, malformed or zero gives
// kSpeedTestChunk, anything larger than kSpeedTestMaxDownload that size.
// The answer sends that much of the file WriteSpeedTestFile wrote.
HttpAnswer SpeedTestDownload(const std::string& bytes_text, const std::string& file);
// The number of bytes an upload brought, as {"bytes": N}.
HttpAnswer SpeedTestUploaded(std::size_t bytes);

}  // namespace velqo
