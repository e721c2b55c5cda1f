/*
 * Draws a title bar and turns button clicks and double clicks into signals, leaving the embedding
 * window to act on them. The constructor makes and connects the buttons, then builds the labels
 * and the layout that use them, and last sets the title from the user's role. Window-state changes
 * enter through changeEvent, which ends in new pictures and a new tip for the maximise button.
 * Pictures come from the folder that GetSkinsDirPath names.
 */
#include "mirolan/window/title_widget.h"

#include "mirolan/session/user_manager.h"

#include "libuiparts/directory_locator.h"
#include "libuiparts/image_push_button.h"

#include "libbedrock/directory_manager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace velqo {

namespace {

const int kBarHeight = 32;

// File names without a folder or a leading slash. All four empty means a button with no tip and no
// pictures.
struct StatePictures {
    QString tip;
    QString normal;
    QString hover;
    QString pressed;
};

// Exactly maximised: restore; no state flag: maximise; anything else
// (minimised, full screen, both): nothing.
StatePictures PicturesFor(Qt::WindowStates state)
{
    if (state == Qt::WindowMaximized)
        return {QStringLiteral("还原"), QStringLiteral("restore_normal.png"),
                QStringLiteral("restore_hover.png"), QStringLiteral("restore_pressed.png")};
    if (state == Qt::WindowNoState)
        return {QStringLiteral("最大化"), QStringLiteral("maximize_normal.png"),
                QStringLiteral("maximize_hover.png"), QStringLiteral("maximize_pressed.png")};
    return {};
}

}  // namespace

TitleWidget::TitleWidget(QWidget* parent) : Widget(parent)
{
    // Without tracking, Qt reports mouse moves only while a button is held. The title label covers
    // part of the bar, so BuildLabels sets it there too.
    setMouseTracking(true);
    setFixedHeight(kBarHeight);
    // GetSkinsDirPath is virtual, but inside this constructor this class's own version runs, here
    // and in NewButton; a derived class's folder does not count yet.
    background_ = QPixmap(GetSkinsDirPath() + QStringLiteral("/title_bk.png"));
    refresh_ = NewButton(QStringLiteral("/reload_normal.png"), QStringLiteral("/reload_hover.png"),
                         QStringLiteral("/reload_hover.png"), QStringLiteral("刷新"));
    // This button gets no parent and no place in the layout, so the unique_ptr is what deletes it.
    // The other four pass to the bar in BuildLayout.
    main_menu_.reset(NewButton(QStringLiteral("/main_menu_normal.png"),
                               QStringLiteral("/main_menu_hover.png"),
                               QStringLiteral("/main_menu_pressed.png"), QStringLiteral("主菜单")));
    minimize_ = NewButton(QStringLiteral("/Hide2.png"), QStringLiteral("/Hide1.png"),
                          QStringLiteral("/Hide1.png"), QStringLiteral("最小化"));
    maximize_ = NewButton(QStringLiteral("/maximize1.png"), QStringLiteral("/maximize2.png"),
                          QStringLiteral("/maximize2.png"), QStringLiteral("最大化"));
    close_ = NewButton(QStringLiteral("/CloseBtn1.png"), QStringLiteral("/CloseBtn2.png"),
                       QStringLiteral("/CloseBtn2.png"), QStringLiteral("关闭"));
    connect(refresh_, &QPushButton::clicked, this, &TitleWidget::RefreshCurrentWebPage);
    connect(main_menu_.get(), &QPushButton::clicked, this, &TitleWidget::ShowMainMenu);
    connect(minimize_, &QPushButton::clicked, this, &TitleWidget::MinimizeWidget);
    connect(maximize_, &QPushButton::clicked, this, &TitleWidget::MaximizeWidget);
    connect(close_, &QPushButton::clicked, this, &TitleWidget::CloseWidget);
    BuildLabels();
    BuildLayout();
    // Has to follow BuildLabels: SetTitle does nothing while title_ is null.
    SetTitle(RoleTitle(UserManager::GetInstance()->GetRole()));
}

TitleWidget::~TitleWidget() = default;

QString TitleWidget::RoleTitle(int role)
{
    switch (role) {
        case 0:
            return QStringLiteral("Mirolan-老师");
        case 1:
            return QStringLiteral("Mirolan-学生");
        case 2:
            return QStringLiteral("Mirolan-监课");
        case 3:
            return QStringLiteral("Mirolan-课程顾问");
        case 4:
            return QStringLiteral("Mirolan-班主任");
        case 5:
            return QStringLiteral("Mirolan-技术支持");
        default:
            return QString();
    }
}

// The names need a leading slash, since they are joined to the folder as they are. The button has
// no parent yet: the caller must place it in a layout or own it.
ImagePushButton* TitleWidget::NewButton(const QString& normal, const QString& hover, const QString& pressed,
                                        const QString& tip)
{
    const QString folder = GetSkinsDirPath();
    auto* button = new ImagePushButton(folder + normal, folder + hover, folder + pressed);
    button->setToolTip(tip);
    return button;
}

void TitleWidget::BuildLabels()
{
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPixelSize(12);
    title_ = new QLabel(this);
    title_->setFont(font);
    title_->setMouseTracking(true);
    title_->setContentsMargins(10, 5, 0, 0);
    tip_ = new QLabel(this);
    tip_->setFont(font);
    // The width stays at 400 pixels whatever the text, and the label takes no room until ShowTip.
    tip_->setFixedWidth(400);
    tip_->hide();
}

void TitleWidget::BuildLayout()
{
    row_ = new QHBoxLayout();
    row_->addWidget(title_, 0, Qt::AlignTop);
    // This stretch and the one after the tip share the spare width equally. With the tip hidden
    // they simply push the buttons to the right edge.
    row_->addStretch();
    row_->addWidget(tip_);
    row_->addStretch();
    for (ImagePushButton* button : {refresh_, minimize_, maximize_, close_})
        row_->addWidget(button, 0, Qt::AlignTop);
    row_->setSpacing(5);
    row_->setContentsMargins(0, 0, 0, 0);
    column_ = new QVBoxLayout();
    column_->addLayout(row_);
    column_->setSpacing(0);
    column_->setContentsMargins(0, 0, 0, 0);
    // Setting the layout makes the bar the parent of the labels and buttons in it, and so their
    // owner.
    setLayout(column_);
}

void TitleWidget::SetTitle(const QString& title)
{
    if (title_)
        title_->setText(title);
}

void TitleWidget::SetTipText(const QString& text)
{
    // Changes the text only; a hidden tip stays hidden until ShowTip.
    tip_->setText(text);
}

void TitleWidget::ShowTip()
{
    tip_->show();
}

void TitleWidget::SetDoubleClickEnabled(bool enabled)
{
    double_click_ = enabled;
}

void TitleWidget::SetFreeHeight(bool free)
{
    free_height_ = free;
}

void TitleWidget::SetCloseButtonVisible(bool visible)
{
    close_->setVisible(visible);
}

void TitleWidget::SetMaximizeButtonVisible(bool visible)
{
    maximize_->setVisible(visible);
}

void TitleWidget::SetMinimizeButtonVisible(bool visible)
{
    minimize_->setVisible(visible);
}

void TitleWidget::SetRefreshButtonVisible(bool visible)
{
    refresh_->setVisible(visible);
}

void TitleWidget::SetBackgroundImage(const QString& name)
{
    // Here the slash is added, so the name comes without one, unlike those given to NewButton and
    // SetButtonImages. The picture appears with the next paint.
    background_ = QPixmap(GetSkinsDirPath() + QLatin1Char('/') + name);
}

void TitleWidget::SetCloseButtonStyleSheet(const QString& style)
{
    if (close_)
        close_->setStyleSheet(style);
}

void TitleWidget::SetTitleStyleSheet(const QString& style)
{
    if (title_)
        title_->setStyleSheet(style);
}

QString TitleWidget::GetSkinsDirPath()
{
    // Ends without a slash; each user of the path supplies it.
    return UiDirectoryManager()->GetSkinsDirPath() + QStringLiteral("/default/MainWindow");
}

// The names need a leading slash. Called after this class's constructor has finished, it follows a
// derived class's GetSkinsDirPath.
void TitleWidget::SetButtonImages(ImagePushButton* button, const QString& normal, const QString& hover,
                                  const QString& pressed)
{
    const QString folder = GetSkinsDirPath();
    button->setNormalImage(folder + normal);
    button->setHoverImage(folder + hover);
    button->setPressedImage(folder + pressed);
    // Loads the normal picture once more just to measure it. A picture that cannot be loaded
    // measures 0 by 0, which would shrink the button to nothing.
    button->setFixedSize(QPixmap(folder + normal).size());
    button->setCursor(Qt::PointingHandCursor);
}

void TitleWidget::changeEvent(QEvent* event)
{
    // Only the window's state matters here; nothing goes to the base.
    if (event->type() != QEvent::WindowStateChange || !parentWidget())
        return;
    // The state is read from the parent, not from the event, because the event was sent to the
    // embedding window and handed on.
    ShowWindowState(parentWidget()->windowState());
}

void TitleWidget::ShowWindowState(Qt::WindowStates state)
{
    const StatePictures pictures = PicturesFor(state);
    const QString folder = GetSkinsDirPath() + QLatin1Char('/');
    // An empty name must stay empty; joined to the folder it would become the path of the folder
    // itself.
    auto path = [&folder](const QString& name) { return name.isEmpty() ? QString() : folder + name; };
    maximize_->setToolTip(pictures.tip);
    maximize_->setNormalImage(path(pictures.normal));
    maximize_->setHoverImage(path(pictures.hover));
    maximize_->setPressedImage(path(pictures.pressed));
    maximize_->update();
}

void TitleWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    if (double_click_)
        emit WindowDoubleClickEvent();
}

void TitleWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Stretches the picture over the full width and the top 32 pixels. When the bar is taller,
    // this leaves the rest below unpainted.
    painter.drawPixmap(QRect(rect().left(), 0, width(), kBarHeight), background_);
    // At 32 pixels already, this changes nothing, so a paint does not keep causing the next one.
    if (!free_height_)
        setFixedHeight(kBarHeight);
}

}  // namespace velqo
