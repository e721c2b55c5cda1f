#pragma once

#include "libuiparts/move_widget.h"

#include <QString>

class QFrame;
class QLabel;
class QPushButton;

namespace velqo {

// An older message dialog kept inside the library: title row, icon, text and
// one OK button. OK accepts, the close button rejects.
class Q_DECL_HIDDEN MessageBox : public MoveWidget {
    Q_OBJECT
public:
    explicit MessageBox(QWidget* parent = nullptr);
    ~MessageBox() override;

    // Title "提示", no text, no icon.
    void ShowTip();

signals:
    void okMessageHidden(bool is_checked);
    void msgChecked(bool is_checked, bool is_ok);

public slots:
    void okOperate();
    void cancelOperate();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildTitleFrame();
    void BuildBottomFrame();

    QFrame* title_frame_ = nullptr;
    QFrame* bottom_frame_ = nullptr;
    QLabel* title_label_ = nullptr;
    QLabel* title_icon_label_ = nullptr;
    QLabel* message_icon_label_ = nullptr;
    QLabel* text_label_ = nullptr;
    QPushButton* close_button_ = nullptr;
    QPushButton* ok_button_ = nullptr;
    QString unused_;
};

// Runs a parentless tip box modally; kept for the library's own use.
Q_DECL_HIDDEN int ShowTipMessageBox();

}  // namespace velqo
