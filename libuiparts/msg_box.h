#pragma once

#include "libuiparts/move_widget.h"

#include <QString>

class QLabel;
class QPixmap;
class QPushButton;

namespace velqo {

class PushButton;

// A second older message dialog kept inside the library: title row, icon,
// text, OK and cancel. OK accepts; cancel and close reject.
class Q_DECL_HIDDEN MsgBox : public MoveWidget {
    Q_OBJECT
public:
    explicit MsgBox(QWidget* parent = nullptr);
    ~MsgBox() override;

    // Fills the box; with okHidden only the cancel button stays, reading
    // the OK text.
    void SetInfo(const QString& title, const QString& text, const QPixmap& picture, bool okHidden);

signals:
    void okMessageHidden(bool is_checked);
    void msgChecked(bool is_checked, bool is_ok);

public slots:
    void okOperate();
    void cancelOperate();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLayout* BuildTitleRow();
    QLayout* BuildButtonRow();

    QLabel* title_label_ = nullptr;
    QLabel* title_icon_label_ = nullptr;
    QLabel* message_icon_label_ = nullptr;
    QLabel* text_label_ = nullptr;
    PushButton* close_button_ = nullptr;
    QPushButton* ok_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QString ok_text_;
    QString cancel_text_;
};

}  // namespace velqo
