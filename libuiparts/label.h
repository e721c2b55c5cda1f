#pragma once

#include <QLabel>

// A centred label that reports the mouse as signals. The library's one
// class outside its namespace.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    ~Label() override;

signals:
    void enterlabel();
    void leavelabel();
    // Any button.
    void presslabel();
    // A left release, wherever it lands.
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
