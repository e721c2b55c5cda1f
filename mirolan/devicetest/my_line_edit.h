#pragma once

#include <QLineEdit>
#include <QString>

// A line edit that announces focus and hover changes, so that a form can
// restyle the field or its frame. Each signal goes out before the line edit
// itself handles the change.
class MyLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MyLineEdit(QWidget* parent = nullptr);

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
