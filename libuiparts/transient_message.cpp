#include "libuiparts/transient_message.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/gif_icon.h"

#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMovie>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>

namespace velqo {

namespace {

const char kToastStyle[] = "border:none; border-radius: 6px;";

}  // namespace

// A notice is never clicked: the mouse reaches what lies under it (a
// stroke begun on the board where a toast shows is drawn), and showing it
// takes the focus from nobody. A notice of its own is no window a window
// manager should keep: one unmapped it at will or stacked it under a
// full-screen lesson window, so it goes past the window manager and sits
// on top of whatever was mapped before it.
void TransientMessage::LetInputThrough()
{
    Qt::WindowFlags flags = windowFlags() | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                            Qt::WindowDoesNotAcceptFocus;
    if (isWindow())
        flags |= Qt::BypassWindowManagerHint;
    setWindowFlags(flags);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

TransientMessage::TransientMessage(QWidget* parent, const QString& title, const QString& text)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    LetInputThrough();
    KeepProgramOnClose();
    skins_dir_ = UiDirectoryManager()->GetSkinsDirPath();
    setWindowIcon(QIcon(skins_dir_ + QStringLiteral("/default/LoginForm/logo.png")));
    setMinimumSize(360, 150);

    icon_label_ = NewPlainLabel();
    icon_label_->setPixmap(QPixmap(QStringLiteral(":/Images/information")));
    icon_label_->setFixedSize(20, 20);
    icon_label_->setScaledContents(true);
    title_label_ = NewPlainLabel();
    title_label_->setFont(QFont(QStringLiteral("Microsoft YaHei"), 10, 63));
    title_label_->setAlignment(Qt::AlignCenter);
    title_label_->setText(title);
    title_label_->setStyleSheet(QStringLiteral("font-size:16px;color: white;"));
    text_label_ = NewPlainLabel();
    text_label_->setAlignment(Qt::AlignCenter);
    text_label_->setText(text);
    text_label_->setStyleSheet(QStringLiteral("font-size:14px;color: white;line-height: 20px;"));

    grid_ = new QGridLayout;
    grid_->addWidget(title_label_, 1, 0, 1, 4);
    grid_->addWidget(icon_label_, 2, 0, 2, 1, Qt::AlignHCenter);
    grid_->addWidget(text_label_, 2, 1, 2, 2, Qt::AlignCenter);
    grid_->setSizeConstraint(QLayout::SetNoConstraint);
    grid_->setHorizontalSpacing(10);
    grid_->setVerticalSpacing(10);
    grid_->setContentsMargins(10, 10, 10, 20);
    icon_label_->hide();

    frame_ = new QFrame(this);
    frame_->setObjectName(QStringLiteral("transientmessage"));
    frame_->setStyleSheet(QStringLiteral("QFrame#transientmessage {background-color: rgba(0, 0, 0, 60%);}"));
    frame_->setLayout(grid_);

    column_ = new QVBoxLayout;
    column_->addWidget(frame_);
    column_->setContentsMargins(0, 0, 0, 0);
    setLayout(column_);
    setStyleSheet(QString::fromLatin1(kToastStyle));
}

TransientMessage::TransientMessage(QWidget* parent, bool hideOnTimeout)
    : QWidget(parent), hide_on_timeout_(hideOnTimeout)
{
    setAutoFillBackground(true);
    LetInputThrough();
    KeepProgramOnClose();
    setMinimumSize(32, 32);
    icon_label_ = NewPlainLabel();
    icon_label_->setPixmap(QPixmap(QStringLiteral(":/Images/information")));
    icon_label_->setFixedSize(30, 30);
    icon_label_->setScaledContents(true);
    title_label_ = NewPlainLabel();
    text_label_ = NewPlainLabel();
    title_label_->hide();
    text_label_->hide();

    column_ = new QVBoxLayout;
    column_->addWidget(icon_label_);
    column_->setContentsMargins(0, 0, 0, 0);
    setLayout(column_);
    setStyleSheet(QString::fromLatin1(kToastStyle));
}

TransientMessage::~TransientMessage()
{
    delete timer_;
    if (movie_) {
        movie_->stop();
        delete movie_;
    }
}

QLabel* TransientMessage::NewPlainLabel()
{
    // Texts from outside are shown as they are, never as markup.
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void TransientMessage::SetShowTime(unsigned int seconds)
{
    if (!timer_) {
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, &TransientMessage::OnTimeOut);
    }
    if (timer_->isActive())
        timer_->stop();
    const long long interval = static_cast<long long>(seconds) * second_length_ms_;
    timer_->start(interval > INT_MAX ? INT_MAX : static_cast<int>(interval));
}

void TransientMessage::OnTimeOut()
{
    if (timer_->isActive())
        timer_->stop();
    if (hide_on_timeout_)
        hide();
    else
        close();
}

void TransientMessage::SetGifIcon(const QString& path)
{
    ShowGifIcon(icon_label_, movie_, path);
}

void TransientMessage::setIcon(const QString& path)
{
    icon_label_->setPixmap(QPixmap(path));
}

void TransientMessage::setText(const QString& text)
{
    text_label_->setText(text);
}

void TransientMessage::setTitle(const QString& title)
{
    setWindowTitle(title);
}

void TransientMessage::addWidget(QWidget* widget)
{
    if (!grid_)
        return;
    text_label_->hide();
    grid_->addWidget(widget, 2, 1, 2, 2, Qt::AlignCenter);
}

void TransientMessage::SetSecondLength(int milliseconds)
{
    second_length_ms_ = milliseconds < 0 ? 0 : milliseconds;
}

void TransientMessage::KeepProgramOnClose()
{
    // A message going away never ends the program, even when it was the
    // last window shown (its window not up yet, the main window hidden).
    setAttribute(Qt::WA_QuitOnClose, false);
}

}  // namespace velqo
