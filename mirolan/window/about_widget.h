#pragma once

#include "libuiparts/move_widget.h"

#include <QPixmap>

class QLabel;

namespace velqo {

class ImagePushButton;

// The client's small modal About box: the product icon, the program's
// version, the maker's web address and the copyright line.
class AboutWidget : public MoveWidget {
    Q_OBJECT
public:
    explicit AboutWidget(QWidget* parent = nullptr);
    ~AboutWidget() override;

    QString GetSkinsDirPath() override;

    // "主程序版本：" and the version, "0.0.0.0" when it cannot be read.
    static QString VersionText(const QString& version);
    static QString CopyrightText();

    const QPixmap& GetTitleStrip() const { return title_strip_; }
    QLabel* GetIconLabel() const { return icon_; }
    QLabel* GetTitleLabel() const { return title_; }
    QLabel* GetVersionLabel() const { return version_; }
    QLabel* GetLinkLabel() const { return link_; }
    ImagePushButton* GetCloseButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent* event) override;

    QPixmap title_strip_;

private:
    QLayout* BuildTitleRow();
    QLayout* BuildInformationRow();

    QLabel* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* link_ = nullptr;
    ImagePushButton* close_ = nullptr;
};

// The same box with the student title strip.
class StudentAboutWidget : public AboutWidget {
    Q_OBJECT
public:
    explicit StudentAboutWidget(QWidget* parent = nullptr);
};

}  // namespace velqo
