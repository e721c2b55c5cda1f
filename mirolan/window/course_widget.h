#pragma once

#include <QDialog>
#include <QString>

class ShadowFrame;

namespace velqo {

class CourseWebWidget;

// The lesson's courseware pop-up: a frameless card with a shadowed
// background that carries the courseware page. The page is a window of its
// own kept over the card's top-left corner while the card shows.
class CourseWidget : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 434;
    static constexpr int kMinimumHeight = 574;
    static constexpr int kPageWidth = 412;
    static constexpr int kPageHeight = 560;
    static constexpr int kPageOffset = 6;

    explicit CourseWidget(QWidget* parent = nullptr);
    ~CourseWidget() override;

    // The courseware page's address: the configured page and the token.
    static QString PageAddress();

    CourseWebWidget* GetCourseWebWidget() const { return course_web_widget_; }
    ShadowFrame* GetShadowFrame() const { return shadow_frame_; }

signals:
    void sigCourseId(QString course_id);

public slots:
    void OnReloadPage();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitializeWidget();
    // Places the page over the card and shows it on top.
    void ShowPage();

    CourseWebWidget* course_web_widget_ = nullptr;
    ShadowFrame* shadow_frame_ = nullptr;
};

// Makes the lesson tool bar's courseware button open a CourseWidget.
void InstallCoursewareListFactory();

}  // namespace velqo
