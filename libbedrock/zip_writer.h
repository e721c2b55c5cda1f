#pragma once

#include <QString>

namespace velqo {

// Writes a new archive over minizip. Members keep the source file's Unix
// mode and time; names are stored as UTF-8.
class ZipWriter {
public:
    // Creates (or replaces) the archive; IsOpen tells whether that worked.
    explicit ZipWriter(const QString& path, int level = 6);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool IsOpen() const { return handle_ != nullptr; }
    // Writes the central directory and closes the file; false when that
    // failed (a full disk shows only here) or nothing was open.
    bool Close();
    // The archive handle for ZipCompress::AddFolder.
    void* Handle() const { return handle_; }

    static bool AddFile(void* handle, const QString& name, const QString& source, int level = 6);
    // A folder member: the name with one trailing "/".
    static bool AddFolder(void* handle, const QString& name);

    bool AddFile(const QString& name, const QString& source)
    {
        return AddFile(handle_, name, source, level_);
    }
    bool AddFolder(const QString& name) { return AddFolder(handle_, name); }

private:
    void* handle_ = nullptr;
    int level_;
};

}  // namespace velqo
