#pragma once

// The two downloads of the engine. A first fetch that does not follow
// redirects; when it leaves no good file, a second fetch that bypasses
// caches and follows redirects (to http and https only). Only a 2xx answer is
// ever written, atomically, and a file that fails the check after the second
// fetch is removed. The result is the download body of error_body.h.

#include <string>

namespace velqo {

// Done when path is already a non-empty file.
std::string DownloadToFileBody(const std::string& url, const std::string& path);

// Done when path is a non-empty file whose MD5 text equals md5 exactly
// (letter case included); an empty md5 never matches.
std::string DownloadVerifiedBody(const std::string& url, const std::string& path, const std::string& md5);

}  // namespace velqo
