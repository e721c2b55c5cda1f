/*
 * Gives the form tests a way to type into fields and to reach the form's child widgets. The
 * constructor looks up each widget once, by object name or by visible text, and keeps plain
 * pointers that the form still owns. They dangle once the form is destroyed, and a failed lookup
 * leaves null, so check Complete() before using them.
 */
#pragma once

#include "mirolan/devicetest/my_line_edit.h"
#include "mirolan/support/password_wnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QPushButton>

namespace velqo::test {

inline const QString kCamera = QStringLiteral("摄像头");
inline const QString kMicrophone = QStringLiteral("麦克风");
inline const QString kHeadphone = QStringLiteral("耳机");
// The trailing space is part of the key, because boxes are looked up by their exact text.
inline const QString kOther = QStringLiteral("其他 ");

// Types text into a field one character at a time, as a keyboard would
// (through the field's validator).
inline void Type(QLineEdit* field, const QString& text)
{
    for (const QChar c : text) {
        // The line edit inserts the event's text, so key code 0 is enough, and sendEvent delivers
        // it before returning.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

// The form's controls, found the way a user sees them.
class FormControls {
public:
    explicit FormControls(PasswordWnd& form)
    {
        uid = form.findChild<MyLineEdit*>(QStringLiteral("remotehelp_uid_edit"));
        pwd = form.findChild<MyLineEdit*>(QStringLiteral("remotehelp_pwd_edit"));
        other_text = form.findChild<QLineEdit*>(QStringLiteral("remotehelp_other_edit"));
        commit = form.findChild<QPushButton*>(QStringLiteral("remotehelp_commit_btn"));
        for (QCheckBox* box : form.findChildren<QCheckBox*>())
            boxes[box->text()] = box;
        uid_frame = form.findChild<QFrame*>(QStringLiteral("remotehelp_uid_frame"));
        pwd_frame = form.findChild<QFrame*>(QStringLiteral("remotehelp_pwd_frame"));
        for (QLabel* label : form.findChildren<QLabel*>())
            labels[label->text()] = label;
        for (QPushButton* button : form.findChildren<QPushButton*>()) {
            // Any push button other than commit counts as close; with several, the last one found
            // would win.
            if (button != commit)
                close = button;
        }
    }

    bool Complete() const
    {
        return uid && pwd && other_text && commit && close && uid_frame && pwd_frame && boxes.size() == 4;
    }

    // Ticks or unticks a box and lets the queued handlers run.
    void Tick(const QString& text, bool ticked)
    {
        // An unknown text yields a null box here, so pass one of the four constants.
        boxes.value(text)->setChecked(ticked);
        QCoreApplication::processEvents();
    }

    MyLineEdit* uid = nullptr;
    MyLineEdit* pwd = nullptr;
    QLineEdit* other_text = nullptr;
    QPushButton* commit = nullptr;
    QPushButton* close = nullptr;
    QFrame* uid_frame = nullptr;
    QFrame* pwd_frame = nullptr;
    QMap<QString, QCheckBox*> boxes;
    QMap<QString, QLabel*> labels;
};

}  // namespace velqo::test
