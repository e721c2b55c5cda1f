/*
 * Assembles a styled error panel from plain Qt widgets and hands it back as a struct of pointers.
 * BuildDeviceTroublePage makes a frame, fills it through the small label and button helpers, and
 * nests the layouts so that the frame ends up owning the widgets in them. Nothing is connected
 * here: the two returned buttons do nothing until a caller wires them. No state is kept between
 * calls, so each call gives an independent page.
 */
#include "mirolan/devicetest/device_trouble_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace velqo {

// The header's extern declaration, included above, gives this const array external linkage; const
// alone would keep it local to this file.
const char kDeviceButtonStyle[] =
    "QPushButton{width:100px;height:32px;border-radius:4px;background:#5e85c8;color:white;}QPushButton::hover{"
    "background:#7e9dd3;}QPushButton::pressed{background:#4b6aa0;}";
const char kStudentDeviceButtonStyle[] =
    "QPushButton{width:100px;height:32px;border-radius:4px;background:#e94f63;color:white;}QPushButton::hover{"
    "background:#ed7282;}QPushButton::pressed{background:#bd3748;}";

namespace {

QFont PixelFont(int size)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(size);
    return font;
}

QLabel* MakeHint(const QString& text, bool wrap, QWidget* parent)
{
    auto* hint = new QLabel(text, parent);
    hint->setFont(PixelFont(12));
    hint->setStyleSheet(QStringLiteral("color:#727a89;"));
    hint->setWordWrap(wrap);
    // Without tracking, Qt delivers moves over the label only while a button is held.
    hint->setMouseTracking(true);
    return hint;
}

}  // namespace

QPushButton* MakeDeviceButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(PixelFont(12));
    button->setStyleSheet(QLatin1String(kDeviceButtonStyle));
    return button;
}

// The returned row has no parent yet. It must be added to a layout or set on a widget, which then
// owns it and places the buttons.
QHBoxLayout* MakeButtonRow(QPushButton* first, QPushButton* second)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    row->addStretch();
    row->addWidget(first, 0, Qt::AlignCenter);
    row->addWidget(second, 0, Qt::AlignCenter);
    row->addStretch();
    return row;
}

// The device name replaces %1 inside text that QLabel recognises as rich text by its font tags, so
// markup characters in the name would count as markup too.
QString FirstTroubleHint(const QString& device)
{
    return QStringLiteral(
               "1.未检测到可用设备或设备异常，<font color=\"#fc5c41\">请尝试重新拔插</font>%1或者"
               "<font color=\"#fc5c41\">选择新设备</font>重新检测")
        .arg(device);
}

DeviceTroublePage BuildDeviceTroublePage(const QString& skins_dir, const QString& title,
                                         const QString& device, QLabel* help_icon, bool fit_icon,
                                         QWidget* parent)
{
    DeviceTroublePage page;
    page.frame = new QFrame(parent);
    page.frame->setMouseTracking(true);

    const QString warn_path = skins_dir + QStringLiteral("/default/DeviceTestForm/notify_warn.png");
    page.warn_icon = new QLabel(page.frame);
    page.warn_icon->setStyleSheet(QStringLiteral("QLabel{background-image:url(%1);}").arg(warn_path));
    const QPixmap warn_picture(warn_path);
    // A style-sheet background adds nothing to a label's size hint, so the size is fixed by hand.
    // With fit_icon set and a picture that fails to load, no size is fixed and the layout decides.
    if (!fit_icon)
        page.warn_icon->setFixedSize(44, 44);
    else if (!warn_picture.isNull())
        page.warn_icon->setFixedSize(warn_picture.size());

    page.title = new QLabel(title, page.frame);
    page.title->setFont(PixelFont(14));
    page.title->setStyleSheet(QStringLiteral("color:#5e85c8;"));
    // Beside a help icon the second hint must not wrap, or the icon would no longer follow
    // directly after its text.
    const bool wrap_all = help_icon == nullptr;
    page.hints[0] = MakeHint(FirstTroubleHint(device), true, page.frame);
    page.hints[1] =
        MakeHint(QStringLiteral("2.如果设备被杀毒软件阻止，请选择允许使用。"), wrap_all, page.frame);
    page.hints[2] = MakeHint(QStringLiteral("3.可以尝试重新启动电脑。"), true, page.frame);
    page.hints[3] =
        MakeHint(QStringLiteral("4.如没有解决，可以远程我们技术支持提供帮助。"), true, page.frame);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->setContentsMargins(30, 12, 0, 0);
    texts->addWidget(page.title);
    texts->addWidget(page.hints[0]);
    // The trailing stretch takes the spare width and keeps the icon against the hint. Whatever
    // parent the icon came with, it becomes a child of page.frame once these layouts are attached
    // to the frame's column.
    if (help_icon) {
        auto* second_row = new QHBoxLayout;
        second_row->setSpacing(0);
        second_row->setContentsMargins(0, 0, 0, 0);
        second_row->addWidget(page.hints[1]);
        second_row->addWidget(help_icon);
        second_row->addStretch();
        texts->addLayout(second_row);
    } else {
        // Word-wrapped, it takes the column's width.
        texts->addWidget(page.hints[1]);
    }
    texts->addWidget(page.hints[2]);
    texts->addWidget(page.hints[3]);
    texts->addStretch();

    auto* icon_and_texts = new QHBoxLayout;
    icon_and_texts->setSpacing(0);
    icon_and_texts->addWidget(page.warn_icon, 0, Qt::AlignTop);
    icon_and_texts->addLayout(texts);

    page.recheck = MakeDeviceButton(QStringLiteral("重新检测"), page.frame);
    page.next = MakeDeviceButton(QStringLiteral("下一项"), page.frame);
    auto* column = new QVBoxLayout(page.frame);
    column->setSpacing(20);
    column->addLayout(icon_and_texts);
    column->addLayout(MakeButtonRow(page.recheck, page.next));
    column->addStretch();
    return page;
}

}  // namespace velqo
