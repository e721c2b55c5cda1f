#pragma once

#include <QFrame>
#include <QImage>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velqo {

class TitleLabel;

// A blue header panel with a user's picture, nickname, number, level icons
// and signature, and a button to start a chat.
class MessagePanel : public QFrame {
    Q_OBJECT
public:
    explicit MessagePanel(QWidget* parent = nullptr);
    ~MessagePanel() override;

    // kind 1: one's own number and signature; any other: another user's.
    void addMsg(QString picturePath, QString nickName, QString signature, int number, int kind);
    void ShowMsgInfo(bool own, int chatMode);
    void setHeadUrl(QString path);
    void setNickName(QString text);
    void setStyleSign(QString text);
    // The level as rows of icons (base-4 digits, largest first). Level 0
    // or below leaves out unchanged.
    void UserLevel(int level, QImage& out);

signals:
    void sigStartToChat(int type, int id);

public slots:
    void slotUserLevel(int level);
    void slotChat();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLayout* BuildInformationColumn();
    QLayout* BuildChatColumn();

    QPushButton* head_button_ = nullptr;
    TitleLabel* nick_name_label_ = nullptr;
    QLabel* id_label_ = nullptr;
    QLabel* level_label_ = nullptr;
    QLineEdit* signature_edit_ = nullptr;
    QLabel* other_signature_label_ = nullptr;
    QLabel* other_id_label_ = nullptr;
    QPushButton* chat_button_ = nullptr;
};

}  // namespace velqo
