// A transparent multi-line text edit that reports Return, Backspace and
// Space before handling them. Control+Return always inserts a line break.
#pragma once

#include <QString>
#include <QTextEdit>

namespace velqo {

class TextEditEx : public QTextEdit {
    Q_OBJECT
public:
    explicit TextEditEx(QWidget* parent = nullptr);

    // When set, Return only reports itself and inserts nothing.
    void SetSendOnReturn(bool send);

signals:
    void sigKeyReturn();
    void sigBackSpace();
    void sigKeySpace();
    void PrevInputText(QString text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool send_on_return_ = false;
    QString prev_text_;
};

}  // namespace velqo
