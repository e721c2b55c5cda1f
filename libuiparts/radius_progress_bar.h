#pragma once

#include <QColor>
#include <QFrame>

namespace velqo {

// A progress bar drawn as a capsule with round ends.
class RadiusProgressBar : public QFrame {
    Q_OBJECT
public:
    explicit RadiusProgressBar(QWidget* parent = nullptr);
    ~RadiusProgressBar() override;

    // Values of 1 and above fill the bar; negative values and NaN keep
    // the previous progress. Repaints in every case.
    void SetProgress(float value);
    float Progress() const;
    void SetBackgroundColor(const QColor& color);
    void SetForegroundColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float progress_ = 0;
    QColor background_;
    QColor foreground_;
};

}  // namespace velqo
