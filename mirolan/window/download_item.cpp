/*
 * Lays out one fixed-size row for a download and switches it between a running and an ended look.
 * SetFile fills in the name and icon, OnDownloadStart brings up the lower strip, SetProgress moves
 * the bar in it, and OnDownloadEnd hides the strip and marks the row finished. The row opens and
 * cancels nothing itself: its buttons' clicks go out as signals for the owner to act on.
 */
#include "mirolan/window/download_item.h"

#include "mirolan/backend/office_convert.h"
#include "mirolan/constants/style_sheets.h"

#include "libuiparts/directory_locator.h"
#include "libuiparts/font_manager.h"

#include "libbedrock/directory_manager.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velqo {

namespace {

const char kLinkButtonStyle[] =
    "QPushButton{color:#5e85c8;background-color:none;border:none;}QPushButton:hover{color:#7e9dd3;}"
    "QPushButton:pressed{color:#4b6aa0;}";

QString IconName(FileType type)
{
    switch (type) {
        case kFilePpt:
        case kFilePptx:
            return QStringLiteral("ppt.png");
        case kFileDoc:
        case kFileDocx:
            return QStringLiteral("word.png");
        case kFilePdf:
            return QStringLiteral("pdf.png");
        case kFilePicture:
            return QStringLiteral("image.png");
        // The empty name leaves IconPath with a path ending in a slash, which is the sign SetFile
        // tests for.
        default:
            return QString();
    }
}

}  // namespace

DownloadItem::DownloadItem(QWidget* parent) : QWidget(parent)
{
    InitializeWidget();
}

QPushButton* DownloadItem::LinkButton(const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->setFont(FontManager::GetFont(FontManager::kFont12));
    button->setStyleSheet(QString::fromLatin1(kLinkButtonStyle));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void DownloadItem::InitializeWidget()
{
    setFixedSize(kWidth, kHeight);
    icon_ = new QLabel(this);
    icon_->setFixedSize(22, 22);
    name_ = new QLabel(this);
    name_->setFont(FontManager::GetFont(FontManager::kFont12));
    progress_ = new QProgressBar(this);
    progress_->setStyleSheet(QSS_PROGRESSBAR_BLUE);
    progress_->setTextVisible(false);
    progress_->setFixedSize(238, 3);
    cancel_ = LinkButton(QStringLiteral("取消"));
    open_ = LinkButton(QStringLiteral("打开"));
    open_folder_ = LinkButton(QStringLiteral("打开文件夹"));

    upper_ = new QFrame(this);
    auto* upper = new QHBoxLayout(upper_);
    upper->setContentsMargins(0, 0, 0, 0);
    upper->setSpacing(10);
    upper->addWidget(name_, 1, Qt::AlignLeft | Qt::AlignVCenter);
    upper->addWidget(open_, 0, Qt::AlignRight);
    upper->addWidget(open_folder_, 0, Qt::AlignRight);

    // Adding the bar and the cancel button to this frame's layout makes them its children, so
    // hiding the frame hides both.
    lower_ = new QFrame(this);
    auto* lower = new QHBoxLayout(lower_);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->setSpacing(0);
    lower->addWidget(progress_, 0, Qt::AlignVCenter);
    lower->addWidget(cancel_, 0, Qt::AlignRight | Qt::AlignBottom);

    auto* rows = new QVBoxLayout();
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    rows->addWidget(upper_);
    rows->addWidget(lower_);

    auto* whole = new QHBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(10);
    whole->addWidget(icon_);
    whole->addLayout(rows);

    SetFile(QString());
    // Clicks are chained signal to signal, so a slot of the owner that calls sender() gets this
    // row, not the button.
    connect(cancel_, &QPushButton::clicked, this, &DownloadItem::SigCancel);
    connect(open_, &QPushButton::clicked, this, &DownloadItem::SigOpen);
    connect(open_folder_, &QPushButton::clicked, this, &DownloadItem::SigOpenContainFolder);
}

QString DownloadItem::IconPath(const QString& skins, const QString& file_path)
{
    // Only the text after the last dot decides the kind: "unit.1.pdf" is looked up as "pdf".
    const FileType type = FileConvert::GetFileType(QFileInfo(file_path).suffix());
    return skins + QStringLiteral("/default/MainWindow/") + IconName(type);
}

void DownloadItem::SetFile(const QString& file_path)
{
    file_path_ = file_path;
    name_->setText(QFileInfo(file_path).fileName());
    // A kind without an icon shows none (a background of the bare folder
    // would only make the style engine complain).
    const QString icon = IconPath(UiDirectoryManager()->GetSkinsDirPath(), file_path);
    icon_->setStyleSheet(icon.endsWith(QLatin1Char('/'))
                             ? QString()
                             : QStringLiteral("QLabel{background-image:url(%1);}").arg(icon));
}

void DownloadItem::SetProgress(unsigned value)
{
    // A negative int converted by the caller arrives as a huge value, -1 as 4294967295, and is
    // dropped here too.
    if (value <= 100)
        progress_->setValue(static_cast<int>(value));
}

// The open buttons are hidden until there is a complete file to open; finished_ is not touched.
void DownloadItem::OnDownloadStart()
{
    open_->hide();
    open_folder_->hide();
    lower_->show();
}

// On failure the open buttons stay as OnDownloadStart left them, hidden, so only the icon and name
// remain. The row counts as finished either way.
void DownloadItem::OnDownloadEnd(bool ok)
{
    if (ok) {
        open_->show();
        open_folder_->show();
    }
    finished_ = true;
    lower_->hide();
}

// An end reported without a result is treated as a failure.
void DownloadItem::OnDownloadEnd()
{
    OnDownloadEnd(false);
}

}  // namespace velqo
