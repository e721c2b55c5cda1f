#include "bench/support/scratch_folder.h"

#include <QDir>

#include <cstdlib>
#include <string>

namespace bench {

ScratchFolder::ScratchFolder()
{
    std::string pattern = "/tmp/mirolan-bench-XXXXXX";
    if (::mkdtemp(pattern.data()))
        path_ = QString::fromStdString(pattern);
}

ScratchFolder::~ScratchFolder()
{
    // Only ever a folder this class made.
    if (path_.startsWith(QStringLiteral("/tmp/mirolan-bench-")))
        QDir(path_).removeRecursively();
}

}  // namespace bench
