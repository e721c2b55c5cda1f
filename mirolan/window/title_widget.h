#pragma once

#include "libuiparts/widget.h"

#include <QPixmap>
#include <QString>

#include <memory>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace velqo {

class ImagePushButton;

// The title bar of the frameless windows: a title, a tip, and refresh,
// minimise, maximise and close buttons. It only raises signals; the window
// that embeds it decides what they do, and passes its own change events to
// the bar so that the maximise button follows the window's state.
class TitleWidget : public Widget {
    Q_OBJECT
public:
    explicit TitleWidget(QWidget* parent = nullptr);
    ~TitleWidget() override;

    // The title of a role's windows; empty outside 0 to 5.
    static QString RoleTitle(int role);

    void SetTitle(const QString& title);
    void SetTipText(const QString& text);
    void ShowTip();
    void SetDoubleClickEnabled(bool enabled);
    // With the flag off, every paint pins the bar at 32 px again.
    void SetFreeHeight(bool free);
    void SetCloseButtonVisible(bool visible);
    void SetMaximizeButtonVisible(bool visible);
    void SetMinimizeButtonVisible(bool visible);
    void SetRefreshButtonVisible(bool visible);
    // A picture of the bar's skin folder, by file name.
    void SetBackgroundImage(const QString& name);
    void SetCloseButtonStyleSheet(const QString& style);
    void SetTitleStyleSheet(const QString& style);

    QString GetSkinsDirPath() override;

    // The embedding window's change events; a window-state change turns
    // the maximise button into a restore button and back.
    void changeEvent(QEvent* event) override;

    QLabel* GetTitleLabel() const { return title_; }
    QLabel* GetTipLabel() const { return tip_; }
    ImagePushButton* GetRefreshButton() const { return refresh_; }
    ImagePushButton* GetMainMenuButton() const { return main_menu_.get(); }
    ImagePushButton* GetMinimizeButton() const { return minimize_; }
    ImagePushButton* GetMaximizeButton() const { return maximize_; }
    ImagePushButton* GetCloseButton() const { return close_; }
    QHBoxLayout* GetButtonLayout() const { return row_; }

signals:
    void WindowDoubleClickEvent();
    void RefreshCurrentWebPage();
    void ShowMainMenu();
    void MinimizeWidget();
    void MaximizeWidget();
    void CloseWidget();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Gives a button three pictures of the bar's current skin folder, its
    // size from the first, and the pointing hand.
    void SetButtonImages(ImagePushButton* button, const QString& normal, const QString& hover,
                         const QString& pressed);

private:
    ImagePushButton* NewButton(const QString& name, const QString& hover, const QString& pressed,
                               const QString& tip);
    void BuildLabels();
    void BuildLayout();
    void ShowWindowState(Qt::WindowStates state);

    bool free_height_ = true;
    bool double_click_ = true;
    QLabel* title_ = nullptr;
    QLabel* tip_ = nullptr;
    ImagePushButton* refresh_ = nullptr;
    // Wired like the others but never placed, so never shown.
    std::unique_ptr<ImagePushButton> main_menu_;
    ImagePushButton* minimize_ = nullptr;
    ImagePushButton* maximize_ = nullptr;
    ImagePushButton* close_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QPixmap background_;
};

}  // namespace velqo
