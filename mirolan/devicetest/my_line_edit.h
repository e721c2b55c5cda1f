#pragma once

#include <QLineEdit>
#include <QString>

// A line edit that reports focus and hover as signals, so a form can restyle
// a field or its frame meanwhile. Each signal goes out before the line edit
// handles the event itself. Outside the namespace, as its users name it.
class MyLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MyLineEdit(QWidget* parent = nullptr);

    // Kept for the caller; nothing reads it.
    void SetTag(const QString& tag);

signals:
    void SigFocusIn();
    void SigFocusOut();
    void SigMouseIn();
    void SigMouseOut();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString tag_;
};
