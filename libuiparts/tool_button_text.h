#pragma once

#include <QString>
#include <QToolButton>

namespace velqo {

// An icon-beside-text button: grey at rest, red with the hover icon under
// the cursor, grey with the pressed icon while held. Clicks on the press.
class ToolButtonText : public QToolButton {
    Q_OBJECT
public:
    ToolButtonText(QString normal, QString hover, QString pressed, QWidget* parent = nullptr);
    ~ToolButtonText() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Show(const QString& icon, bool highlighted);

    QString normal_;
    QString hover_;
    QString pressed_;
};

}  // namespace velqo
