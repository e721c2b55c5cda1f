#pragma once

// Collects what is written to Qt's debug output while it exists.

#include <QStringList>
#include <QtGlobal>

namespace velqo::test {

class LogLines {
public:
    LogLines() : previous_(qInstallMessageHandler(&LogLines::Keep)) { Lines().clear(); }
    ~LogLines() { qInstallMessageHandler(previous_); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // Lines holding text.
    int Count(const QString& text) const { return Lines().filter(text).size(); }
    const QStringList& All() const { return Lines(); }

private:
    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }
    static void Keep(QtMsgType, const QMessageLogContext&, const QString& text) { Lines().append(text); }

    QtMessageHandler previous_;
};

}  // namespace velqo::test
