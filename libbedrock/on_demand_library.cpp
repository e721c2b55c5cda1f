/*
 * Finds a shared library in the folder of the one holding this code, loads it and hands out its
 * entries by name. Entry goes through Load, which runs Open a single time: Open checks the file,
 * loads it and resolves each required symbol, and started_ follows only when all of that
 * succeeded. Later calls reuse the stored result, so a failure is final for the object.
 */
#include "libbedrock/on_demand_library.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QtGlobal>

#include <dlfcn.h>

namespace velqo {

namespace {

// The folder of the library this function is in.
QString OwnFolder()
{
    Dl_info info{};
    // dladdr returns 0 on failure, and then the program's own folder is used.
    if (dladdr(reinterpret_cast<const void*>(&OwnFolder), &info) != 0 && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    return QCoreApplication::applicationDirPath();
}

}  // namespace

OnDemandLibrary::OnDemandLibrary(const char* file_name, const char* purpose,
                                 std::initializer_list<const char*> symbols,
                                 void (*started)(QLibrary& library))
    : file_name_(file_name), purpose_(purpose), symbols_(symbols), started_(started)
{
}

// The library stays loaded (a QLibrary going leaves it so): unloading would
// pull code from under its threads.
OnDemandLibrary::~OnDemandLibrary() = default;

QString OnDemandLibrary::Path() const
{
    return OwnFolder() + QLatin1Char('/') + QLatin1String(file_name_);
}

bool OnDemandLibrary::Load()
{
    // A thread that calls meanwhile waits here, so loaded_ is settled when it is read. started_
    // must not call Load or Entry on this object: it would wait for itself.
    std::call_once(once_, [this] {
        QElapsedTimer loading;
        loading.start();
        loaded_ = Open();
        if (loaded_ && started_)
            started_(library_);
        if (loaded_)
            qInfo().noquote() << file_name_ << "loaded in" << loading.elapsed() << "ms";
    });
    return loaded_;
}

void* OnDemandLibrary::Entry(const char* symbol)
{
    // A symbol not listed in symbols_ was not checked by Open and can still give null.
    return Load() ? reinterpret_cast<void*>(library_.resolve(symbol)) : nullptr;
}

bool OnDemandLibrary::Open()
{
    const QString path = Path();
    if (!QFileInfo::exists(path)) {
        qCritical().noquote() << purpose_ << "- its library is missing:" << path;
        return false;
    }
    library_.setFileName(path);
    if (!library_.load()) {
        qCritical().noquote() << purpose_ << "- its library did not load:" << library_.errorString();
        return false;
    }
    for (const char* symbol : symbols_) {
        if (!library_.resolve(symbol)) {
            qCritical().noquote() << purpose_ << "-" << path << "lacks its entry" << symbol;
            return false;
        }
    }
    return true;
}

}  // namespace velqo
