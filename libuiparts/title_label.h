#pragma once

#include <QLabel>

namespace velqo {

// A large title; type 0 underlines itself under the cursor like a link.
class TitleLabel : public QLabel {
    Q_OBJECT
public:
    explicit TitleLabel(QWidget* parent = nullptr, int type = 0);
    ~TitleLabel() override;

    // Shows the text centred in a label as wide as the text plus a tenth.
    void setShowOnText(const QString& text);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace velqo
