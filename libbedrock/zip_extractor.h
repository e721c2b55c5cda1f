#pragma once

#include <QString>

#include <cstdint>

namespace velqo {

// Limits on what one archive may unpack.
struct ZipLimits {
    int64_t max_members = 100000;
    int64_t max_total_bytes = int64_t(4) << 30;
};

// Unpacks archives from outside into one folder and never writes anywhere
// else: members named with "..", an absolute path, a drive letter or a
// backslash, symbolic links and paths through existing links are refused.
// Each file is written beside its target and then renamed over it, so a
// failed member leaves the old file as it was. Unix modes are kept, masked
// to 0777.
class ZipExtractor {
public:
    ZipExtractor(const QString& archive, const QString& target, ZipLimits limits = {});
    ~ZipExtractor();
    ZipExtractor(const ZipExtractor&) = delete;
    ZipExtractor& operator=(const ZipExtractor&) = delete;

    bool IsOpen() const { return handle_ != nullptr; }
    // Every member in archive order; false when the archive did not open, a
    // member was refused or failed, or a limit stopped the run.
    bool ExtractAll();
    // The member with exactly this name (case-sensitive); false when it is
    // missing, refused or failed.
    bool ExtractOne(const QString& name);

    // True when name may become a path below the target.
    static bool IsSafeMemberName(const QByteArray& name);

private:
    enum class Result { kDone, kRefused, kFailed, kLimit };
    Result ExtractCurrent();
    Result WriteFile(const QString& relative, uint32_t mode);
    bool MakeFolders(const QString& relative);

    void* handle_ = nullptr;
    QString target_;
    ZipLimits limits_;
    int64_t members_ = 0;
    int64_t bytes_ = 0;
};

}  // namespace velqo
