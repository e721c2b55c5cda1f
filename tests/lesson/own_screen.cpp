/*
 * Runs an Xvfb process for a test and takes the display name from what the server prints. Start
 * launches it and waits for that line, going through Stop before another attempt, and the
 * destructor ends the process through Stop too.
 */
#include "tests/lesson/own_screen.h"

#include "tests/support/wait_until.h"

#include <QStringList>

namespace velqo::test {

OwnScreen::~OwnScreen()
{
    Stop();
}

void OwnScreen::Stop()
{
    if (server_.state() == QProcess::NotRunning)
        return;
    server_.terminate();
    if (!server_.waitForFinished(5000)) {
        server_.kill();
        server_.waitForFinished(5000);
    }
}

bool OwnScreen::Start()
{
    for (int attempt = 0; attempt < 3 && display_.isEmpty(); ++attempt) {
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp")});
        // The number comes once it takes connections.
        WaitUntil([this] { return server_.canReadLine() || server_.state() == QProcess::NotRunning; }, 10000);
        // With -displayfd 1 Xvfb chooses a free display itself and writes the bare number to
        // standard output: a line "99" becomes ":99".
        if (server_.canReadLine())
            display_ = QStringLiteral(":") + QString::fromLatin1(server_.readLine().trimmed());
        else
            Stop();
    }
    return !display_.isEmpty();
}

QString OwnScreen::Error()
{
    return QString::fromLocal8Bit(server_.readAllStandardError());
}

}  // namespace velqo::test
