#pragma once

#include <QString>

#include <string>

namespace velqo {

// The check of a page image against the digest its list gives: an empty
// digest accepts any file; a missing or empty file fails; otherwise the
// file's MD5 as 32 lower-case hex digits must equal the digest exactly.
class VerifyFileMd5 {
public:
    explicit VerifyFileMd5(std::string md5);
    bool operator()(const QString& path) const;

private:
    std::string md5_;
};

}  // namespace velqo
