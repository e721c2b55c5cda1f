/*
 * Collects packets about pages and buttons in one process-wide recorder and saves them together at
 * exit. Each CreateDAPacket overload builds a data object from the shared id fields, updates those
 * fields and hands the object to ActionDA, which wraps it with user, version, number and time. The
 * page overload sets the page id that plain button packets carry, and the plain button overload
 * sets the button id that ButtonExID packets carry, so events must be recorded in the order they
 * happen.
 */
#include "libbedrock/user_action_da.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/safe_name.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QSaveFile>

#include <cstdio>

namespace velqo {

namespace {

// Without an extension the packet holds a JSON null, which a reader can tell from an empty string;
// ext is then ignored.
QJsonValue Ext(const QString& ext, bool hasext)
{
    return hasext ? QJsonValue(ext) : QJsonValue(QJsonValue::Null);
}

// In the user data folder, whatever folder the program was started in.
QString LogFileOf(const std::string& userid)
{
    const QString folder = DirectoryManagerImpl().GetUserDataDirPath();
    // QSaveFile creates no missing folders, so this one must exist before the destructor writes.
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + MakeSafeName(QString::fromStdString(userid)) + QStringLiteral(".json");
}

}  // namespace

UserActionDA& UserActionDA::GetDAInstance(const std::string& userid, const std::string& version)
{
    // Destroyed at normal process exit, which is what triggers the write; an abort skips it.
    static UserActionDA instance(userid, version);
    return instance;
}

UserActionDA::UserActionDA(const std::string& userid, const std::string& version)
    : file_name_(LogFileOf(userid)), userid_(userid), version_(version)
{
    // Set here because file_ is declared before file_name_: in the initialiser list it would read
    // a string not yet constructed.
    file_.setFileName(file_name_);
}

UserActionDA::~UserActionDA()
{
    // Written whole or not at all. The process is ending: standard error is
    // the one place left to say that the records are lost.
    QSaveFile out(file_.fileName());
    // With no packets recorded this is "[]".
    const QByteArray content = QJsonDocument(packets_).toJson(QJsonDocument::Compact);
    // Stops at the first failure; without a commit QSaveFile drops its temporary file and an
    // earlier log stays.
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
        std::fprintf(stderr, "the user-action log %s could not be written: %s\n", qUtf8Printable(file_name_),
                     qUtf8Printable(out.errorString()));
}

bool UserActionDA::CreateDAPacket(PageAction action, PageID id, const QString& ext, bool hasext)
{
    const QJsonObject data{{QStringLiteral("lastpageID"), last_page_},
                           {QStringLiteral("currentpageID"), int32_t(id)},
                           {QStringLiteral("action"), int32_t(action)},
                           {QStringLiteral("hasext"), hasext},
                           {QStringLiteral("ext"), Ext(ext, hasext)}};
    last_page_ = current_page_;
    current_page_ = id;
    return ActionDA(kPagePacket, data);
}

bool UserActionDA::CreateDAPacket(ButtonAction action, ButtonID id, const QString& ext, bool hasext)
{
    const QJsonObject data{{QStringLiteral("lastbuttonID"), last_button_},
                           {QStringLiteral("buttonID"), int32_t(id)},
                           {QStringLiteral("pageID"), current_page_},
                           {QStringLiteral("action"), int32_t(action)},
                           {QStringLiteral("hasext"), hasext},
                           {QStringLiteral("ext"), Ext(ext, hasext)}};
    last_button_ = current_button_;
    current_button_ = id;
    return ActionDA(kButtonPacket, data);
}

bool UserActionDA::CreateDAPacket(ButtonAction action, ButtonExID id, const QString& ext, bool hasext)
{
    const QJsonObject data{{QStringLiteral("lastbuttonExID"), last_button_ex_},
                           {QStringLiteral("buttonExID"), current_button_ex_},
                           {QStringLiteral("buttonID"), current_button_},
                           {QStringLiteral("action"), int32_t(action)},
                           {QStringLiteral("hasext"), hasext},
                           {QStringLiteral("ext"), Ext(ext, hasext)}};
    last_button_ex_ = current_button_ex_;
    current_button_ex_ = id;
    // Shares the packet type of plain buttons; the buttonExID key tells the two apart.
    return ActionDA(kButtonPacket, data);
}

bool UserActionDA::ActionDA(DAType type, const QJsonObject& data)
{
    // Number and time are stored as strings, datatype as a number. Numbering starts at 0 and runs
    // across all packet kinds.
    packets_.append(
        QJsonObject{{QStringLiteral("userid"), QString::fromStdString(userid_)},
                    {QStringLiteral("version"), QString::fromStdString(version_)},
                    {QStringLiteral("sequence"), QString::number(sequence_++)},
                    {QStringLiteral("timestamp"), QString::number(QDateTime::currentSecsSinceEpoch())},
                    {QStringLiteral("datatype"), int32_t(type)},
                    {QStringLiteral("data"), data}});
    return true;
}

}  // namespace velqo
