#pragma once

#include <QString>

namespace bench {

// A fresh folder /tmp/mirolan-bench-XXXXXX; removed by the destructor.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool IsValid() const { return !path_.isEmpty(); }
    const QString& Path() const { return path_; }

private:
    QString path_;
};

}  // namespace bench
