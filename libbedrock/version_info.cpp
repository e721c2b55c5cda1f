#include "libbedrock/version_info.h"

#include "product_version.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <functional>
#include <string_view>

namespace velqo {

namespace {

constexpr int kVersionFields = 4;
constexpr unsigned kMaxField = 0xFFFF;
// A longer run after the prefix is not a version.
constexpr size_t kMaxVersionLength = 4 * 5 + 3;

// Parses "N[.N[.N[.N]]]" up to a NUL byte into fields (missing ones stay 0);
// false for anything else, so a stray copy of the prefix is passed over.
bool ParseVersion(std::string_view text, unsigned (&fields)[kVersionFields])
{
    const size_t end = text.find('\0');
    // The end == 0 case drops a prefix with a NUL right behind it, which is how a plain string
    // literal of the prefix would lie in a binary.
    if (end == std::string_view::npos || end == 0 || end > kMaxVersionLength)
        return false;
    int field = 0;
    bool digitSeen = false;
    fields[0] = 0;
    for (char c : text.substr(0, end)) {
        if (c >= '0' && c <= '9') {
            fields[field] = fields[field] * 10 + static_cast<unsigned>(c - '0');
            // Testing after every digit keeps the sum from wrapping: 65535 passes, 65536 fails.
            if (fields[field] > kMaxField)
                return false;
            digitSeen = true;
        } else if (c == '.' && digitSeen && field + 1 < kVersionFields) {
            fields[++field] = 0;
            digitSeen = false;
        } else {
            return false;
        }
    }
    // False after a trailing dot, so "1.2." is rejected.
    return digitSeen;
}

std::wstring FindMarker(std::string_view data)
{
    const std::string_view prefix = MIROLAN_VERSION_MARKER_PREFIX;
    const std::boyer_moore_horspool_searcher searcher(prefix.begin(), prefix.end());
    for (auto from = data.begin();;) {
        const auto hit = std::search(from, data.end(), searcher);
        if (hit == data.end())
            return {};
        const auto rest = data.substr(hit - data.begin() + prefix.size());
        unsigned fields[kVersionFields] = {0, 0, 0, 0};
        if (ParseVersion(rest, fields)) {
            return QStringLiteral("%1.%2.%3.%4")
                .arg(fields[0])
                .arg(fields[1])
                .arg(fields[2])
                .arg(fields[3])
                .toStdWString();
        }
        // Go on one byte after the failed hit, not after the whole prefix, so that an overlapping
        // occurrence is still found.
        from = hit + 1;
    }
}

}  // namespace

std::wstring GetProductVersionInfo(const std::wstring& path)
{
    const QString file =
        path.empty() ? QFile::symLinkTarget(QStringLiteral("/proc/self/exe")) : QString::fromStdWString(path);
    if (!QFileInfo(file).isFile())
        return {};
    QFile binary(file);
    if (!binary.open(QIODevice::ReadOnly) || binary.size() == 0)
        return {};
    const uchar* bytes = binary.map(0, binary.size());
    if (!bytes)
        return {};
    const std::wstring version =
        FindMarker({reinterpret_cast<const char*>(bytes), static_cast<size_t>(binary.size())});
    // The version is a string of its own by now and does not point into the mapping.
    binary.unmap(const_cast<uchar*>(bytes));
    return version;
}

}  // namespace velqo
