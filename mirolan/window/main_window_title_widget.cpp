/*
 * Draws the main window's title bar in two forms, a plain one and a student one that adds a photo,
 * more buttons and a drop-down menu. The base constructor sets the colour, band picture and window
 * buttons, and the student constructor then sets them again from its own skin folder before it
 * rebuilds the button row. Painting uses just the stored brush and band, and the band also fixes
 * the bar's height. Clicks and menu choices leave the student bar as signals, so whoever owns the
 * bar decides what they do.
 */
#include "mirolan/window/main_window_title_widget.h"

#include "mirolan/window/title_main_menu.h"

#include "libuiparts/image_push_button.h"
#include "libuiparts/profile_photo_label.h"

#include "libbedrock/modal_hook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

namespace velqo {

namespace {

const QSize kPhotoSize(31, 31);

QPixmap PhotoPicture(const QPixmap& photo)
{
    // The aspect ratio is dropped on purpose of a fixed size: a 62 x 31 photo is squeezed to 31 x
    // 31 rather than cropped.
    return photo.scaled(kPhotoSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

MainWindowTitleWidget::MainWindowTitleWidget(QWidget* parent) : TitleWidget(parent)
{
    SetBrushColor(QColor(94, 133, 200, 255));
    // GetSkinsDirPath is virtual, but during this constructor the student override is not yet in
    // force, even when a student bar is being built. The pictures loaded here come from the base
    // folder.
    SetBandImage(GetSkinsDirPath() + QStringLiteral("/title_bk.png"));
    GetTitleLabel()->hide();
    SetWindowButtonImages();
}

MainWindowTitleWidget::~MainWindowTitleWidget() = default;

void MainWindowTitleWidget::SetBrushColor(const QColor& color)
{
    brush_ = QBrush(color, Qt::SolidPattern);
}

void MainWindowTitleWidget::SetBandImage(const QString& path)
{
    band_ = QPixmap(path);
    // A picture that cannot be loaded has height 0, and the bar would be fixed at that height.
    setFixedHeight(band_.height());
}

void MainWindowTitleWidget::SetWindowButtonImages()
{
    SetButtonImages(GetRefreshButton(), QStringLiteral("/reload_normal.png"),
                    QStringLiteral("/reload_hover.png"), QStringLiteral("/reload_pressed.png"));
    SetButtonImages(GetMinimizeButton(), QStringLiteral("/minimize_normal.png"),
                    QStringLiteral("/minimize_hover.png"), QStringLiteral("/minimize_pressed.png"));
    SetButtonImages(GetMaximizeButton(), QStringLiteral("/maximize_normal.png"),
                    QStringLiteral("/maximize_hover.png"), QStringLiteral("/maximize_pressed.png"));
    SetButtonImages(GetCloseButton(), QStringLiteral("/close_normal.png"), QStringLiteral("/close_hover.png"),
                    QStringLiteral("/close_pressed.png"));
}

void MainWindowTitleWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), brush_);
    // The band is drawn at its own size from the top left corner, over the fill. Where the bar is
    // wider than the picture, the brush colour shows.
    painter.drawPixmap(rect().topLeft(), band_);
}

StudentMainWindowTitleWidget::StudentMainWindowTitleWidget(QWidget* parent) : MainWindowTitleWidget(parent)
{
    // Repeats the base constructor's steps, because only now does GetSkinsDirPath return the
    // student folder.
    SetBrushColor(QColor(73, 66, 67, 255));
    SetBandImage(GetSkinsDirPath() + QStringLiteral("/logo.png"));
    SetWindowButtonImages();
    // Takes the window buttons out of the row so that BuildRow can append them after the student
    // items. removeWidget neither deletes nor hides them.
    for (QWidget* button :
         {static_cast<QWidget*>(GetRefreshButton()), static_cast<QWidget*>(GetMinimizeButton()),
          static_cast<QWidget*>(GetMaximizeButton()), static_cast<QWidget*>(GetCloseButton())})
        GetButtonLayout()->removeWidget(button);
    photo_ = new ProfilePhotoLabel();
    photo_->setPixmap(PhotoPicture(QPixmap(GetSkinsDirPath() + QStringLiteral("/profile.png"))));
    photo_->setFixedSize(kPhotoSize);
    const QString folder = GetSkinsDirPath();
    question_ = NewButton(new ImagePushButton(folder + "/question_normal.png", folder + "/question_hover.png",
                                              folder + "/question_pressed.png"),
                          QStringLiteral("题库"));
    help_ = NewButton(new ImagePushButton(folder + "/help_normal.png", folder + "/help_hover.png",
                                          folder + "/help_pressed.png"),
                      QStringLiteral("用户帮助"));
    // Stored before NewButton is called, because that returns the base type ImagePushButton and
    // the SigMouseRelease connection below needs the derived one.
    more_ = new MainMenuImagePushButton(folder + "/main_menu_normal.png", folder + "/main_menu_hover.png",
                                        folder + "/main_menu_pressed.png");
    NewButton(more_, QStringLiteral("更多"));
    BuildRow();
    // The menu must exist before the connects below that use it as sender. It is kept for the life
    // of the bar and reused at each opening.
    menu_ = std::make_unique<TitleMainMenu>();
    menu_->InitializeWindow();
    connect(question_, &QPushButton::clicked, this, &StudentMainWindowTitleWidget::QuestionBank);
    connect(help_, &QPushButton::clicked, this, &StudentMainWindowTitleWidget::UserHelp);
    connect(more_, &QPushButton::clicked, this, &StudentMainWindowTitleWidget::OnMainMenu);
    connect(more_, &MainMenuImagePushButton::SigMouseRelease, this,
            &StudentMainWindowTitleWidget::OnMouseRelease);
    connect(menu_.get(), &TitleMainMenu::Feedback, this, &StudentMainWindowTitleWidget::FeedbackMenu);
    connect(menu_.get(), &TitleMainMenu::AboutUs, this, &StudentMainWindowTitleWidget::AboutMenu);
    connect(menu_.get(), &TitleMainMenu::LogOut, this, &StudentMainWindowTitleWidget::OnLogOutMenu);
}

StudentMainWindowTitleWidget::~StudentMainWindowTitleWidget() = default;

ImagePushButton* StudentMainWindowTitleWidget::NewButton(ImagePushButton* button, const QString& tip)
{
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void StudentMainWindowTitleWidget::BuildRow()
{
    // A progress bar serves as a plain vertical line: 1 px wide, 40 px high, with no border or
    // text and a flat grey background.
    auto* separator = new QProgressBar();
    separator->setOrientation(Qt::Vertical);
    separator->setFixedSize(1, 40);
    separator->setStyleSheet(QStringLiteral("QProgressBar {border: none;background: rgb(153, 149, 149)}"));
    separator->setTextVisible(false);
    QHBoxLayout* row = GetButtonLayout();
    row->setSpacing(15);
    // Left to right order of the bar. The photo and the three student buttons must have been
    // created by now.
    const QList<QWidget*> items{photo_,
                                question_,
                                help_,
                                more_,
                                separator,
                                GetRefreshButton(),
                                GetMinimizeButton(),
                                GetMaximizeButton(),
                                GetCloseButton()};
    for (QWidget* item : items)
        row->addWidget(item, 0, Qt::AlignVCenter);
    row->setContentsMargins(0, 0, 20, 0);
}

QString StudentMainWindowTitleWidget::GetSkinsDirPath()
{
    return TitleWidget::GetSkinsDirPath() + QStringLiteral("/student");
}

void StudentMainWindowTitleWidget::SetProfilePhoto(const QPixmap& photo)
{
    photo_->setPixmap(PhotoPicture(photo));
}

void StudentMainWindowTitleWidget::OnMainMenu()
{
    // The point is relative to the bar's right edge: in a bar 1000 px wide, right() is 999, so the
    // menu opens at x 729, y 60 in the bar's coordinates, then mapped to the screen. exec returns
    // once the menu has closed, and its chosen action is not needed, since the menu's own signals
    // report the choice.
    const QPoint at = mapToGlobal(QPoint(rect().right() - 270, rect().top() + 60));
    ModalHook::Run(menu_.get(), [this, at] {
        menu_->exec(at);
        return 0;
    });
}

void StudentMainWindowTitleWidget::OnLogOutMenu()
{
    emit LogOutMenu();
}

void StudentMainWindowTitleWidget::OnMouseRelease()
{
    emit MouseRelease();
}

}  // namespace velqo
