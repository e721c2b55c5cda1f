#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <string>

namespace velqo {

// Records the user's page changes and button presses as numbered packets in
// memory and writes them as one compact JSON array to "<user id>.json" in
// the user data folder when the process ends (replacing a file left by an
// earlier run); a failed write is told on standard error.
class UserActionDA {
public:
    // Their values belong to the windows that record them.
    enum PageAction : int32_t {};
    enum PageID : int32_t {};
    enum ButtonAction : int32_t {};
    enum ButtonID : int32_t {};
    enum ButtonExID : int32_t {};
    enum DAType : int32_t { kPagePacket = 0, kButtonPacket = 1 };

    // The first call creates the recorder with these values; later calls
    // return it and ignore theirs. The user id names the file, made safe.
    static UserActionDA& GetDAInstance(const std::string& userid, const std::string& version);

    bool CreateDAPacket(PageAction action, PageID id, const QString& ext, bool hasext);
    bool CreateDAPacket(ButtonAction action, ButtonID id, const QString& ext, bool hasext);
    bool CreateDAPacket(ButtonAction action, ButtonExID id, const QString& ext, bool hasext);

    // Whose log it is, and the file it goes to.
    const std::string& UserId() const { return userid_; }
    const QString& FileName() const { return file_name_; }

    UserActionDA(const UserActionDA&) = delete;
    UserActionDA& operator=(const UserActionDA&) = delete;

private:
    UserActionDA(const std::string& userid, const std::string& version);
    ~UserActionDA();

    bool ActionDA(DAType type, const QJsonObject& data);

    QFile file_;
    QString file_name_;
    QJsonArray packets_;
    std::string userid_;
    std::string version_;
    int32_t sequence_ = 0;
    int32_t last_page_ = 0;
    int32_t current_page_ = 0;
    int32_t last_button_ = 0;
    int32_t current_button_ = 0;
    int32_t last_button_ex_ = 0;
    int32_t current_button_ex_ = 0;
};

}  // namespace velqo
