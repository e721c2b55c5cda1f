#pragma once

#include <QLoggingCategory>

namespace velqo {

// Trace of the manifest walk and reader ("mirolan.manifest").
Q_DECLARE_LOGGING_CATEGORY(manifestLog)

}  // namespace velqo
