#include "mirolan/window/about_widget.h"
#include "mirolan/window/dialog_parts.h"

#include "libuiparts/directory_locator.h"
#include "libuiparts/image_push_button.h"
#include "libuiparts/main_menu.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/version_info.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace velqo {

AboutWidget::AboutWidget(QWidget* parent) : MoveWidget(parent)
{
    setFixedSize(360, 192);
    // Added to the flags already set, since setWindowFlags replaces the whole set.
    setWindowFlags(windowFlags() | Qt::Tool);
    setWindowTitle(QStringLiteral("关于"));
    auto* column = new QVBoxLayout();
    column->addLayout(BuildTitleRow());
    // While this constructor runs, the virtual GetSkinsDirPath resolves to AboutWidget's own
    // version, even for a derived object. A subclass that wants another strip has to load it in
    // its own constructor.
    title_strip_ = QPixmap(GetSkinsDirPath() + QStringLiteral("/default/about/title_bk.png"));
    setStyleSheet(styleSheet() + QStringLiteral("QWidget {border-radius: 5px;}"));
    column->addLayout(BuildInformationRow());
    auto* copyright = new QLabel(CopyrightText(), this);
    copyright->setFont(YaheiFont(8));
    copyright->setStyleSheet(QStringLiteral("color: #5b5f67"));
    copyright->setAlignment(Qt::AlignCenter);
    column->addWidget(copyright);
    column->addStretch();
    setLayout(column);
    // close_ is null until BuildTitleRow has run, so this has to come after it.
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
}

AboutWidget::~AboutWidget() = default;

QLayout* AboutWidget::BuildTitleRow()
{
    const DialogTitleRow parts = MakeDialogTitleRow(QStringLiteral("关于"), this);
    title_ = parts.title;
    close_ = parts.close;
    return parts.row;
}

QLayout* AboutWidget::BuildInformationRow()
{
    icon_ = new QLabel(this);
    icon_->setPixmap(QPixmap(GetSkinsDirPath() + QStringLiteral("/default/about/icon.png")));
    version_ = new QLabel(VersionText(QString::fromStdWString(GetProductVersionInfo(std::wstring()))), this);
    version_->setFont(YaheiFont(10));
    version_->setStyleSheet(QStringLiteral("color: #323741"));
    version_->adjustSize();
    const QString site = MainMenu::OfficialSiteUrl().toString();
    // The single arg fills both places marked %1, the target and the visible text. Escaping keeps
    // an ampersand or a quote in the address from breaking the markup.
    link_ = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(site.toHtmlEscaped()), this);
    link_->setFont(YaheiFont(10));
    link_->setStyleSheet(QStringLiteral("color: rgb(0, 255, 0)"));
    link_->setTextFormat(Qt::RichText);
    link_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                   Qt::LinksAccessibleByKeyboard);
    // The label opens a clicked link itself through the desktop's handler; linkActivated is not
    // emitted then.
    link_->setOpenExternalLinks(true);
    link_->adjustSize();

    auto* information = new QVBoxLayout();
    information->addStretch();
    information->addWidget(version_);
    information->addWidget(link_);
    information->addStretch();
    information->setSpacing(10);
    // Neither this row nor the column inside it has a parent yet; the constructor's setLayout
    // brings them under the dialog.
    auto* row = new QHBoxLayout();
    row->addWidget(icon_);
    row->addLayout(information);
    row->addStretch();
    row->setSpacing(27);
    row->setContentsMargins(38, 15, 0, 0);
    return row;
}

QString AboutWidget::GetSkinsDirPath()
{
    return UiDirectoryManager()->GetSkinsDirPath();
}

QString AboutWidget::VersionText(const QString& version)
{
    return QStringLiteral("主程序版本：%1").arg(version.isEmpty() ? QStringLiteral("0.0.0.0") : version);
}

QString AboutWidget::CopyrightText()
{
    return QStringLiteral("Mirolan 保留所有权利\nCopyright © 2026 Mirolan");
}

void AboutWidget::paintEvent(QPaintEvent* event)
{
    // The shadow has to come first, as the body and then the strip are drawn over it.
    DropShadowWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const QRect body = shadowRect();
    painter.drawRect(body);
    // The strip starts at the inner corner of the shadow margin and is stretched to the body's
    // width and a height of 30.
    painter.drawPixmap(QRect(shadowWidth(), shadowHeight(), body.width(), 30), title_strip_);
}

StudentAboutWidget::StudentAboutWidget(QWidget* parent) : AboutWidget(parent)
{
    // The base constructor has already loaded the default strip, so this replaces it before the
    // first paint.
    title_strip_ = QPixmap(GetSkinsDirPath() + QStringLiteral("/default/Common/v2/stu/title.png"));
}

}  // namespace velqo
