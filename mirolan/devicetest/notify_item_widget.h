#pragma once

#include <QWidget>

class QColor;
class QLabel;
class QString;

namespace velqo {

// One row of a notice list: an icon, a one-line text and, below it, an
// optional description that wraps. It only shows what it is given; the
// classroom's device-test summary stacks three of them.
class NotifyItemWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIconSide = 14;
    static constexpr int kDescriptionWidth = 170;

    explicit NotifyItemWidget(QWidget* parent = nullptr);

    void SetIcon(const QString& image_path);
    void SetText(const QString& text);
    void SetTextColor(const QColor& color);
    // An empty text hides the description (the old text stays in the label).
    void SetDescription(const QString& description);
    void SetDescriptionColor(const QColor& color);

    QLabel* GetIconLabel() const { return icon_label_; }
    QLabel* GetTextLabel() const { return text_label_; }
    QLabel* GetDescriptionLabel() const { return description_label_; }

private:
    QLabel* icon_label_;
    QLabel* text_label_;
    QLabel* description_label_;
};

}  // namespace velqo
