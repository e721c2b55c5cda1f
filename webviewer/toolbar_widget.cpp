/*
 * Builds and paints the browser window's title bar in a teacher and a student form.
 * InitializeWindow loads the picture, makes three buttons and passes their clicks on as the bar's
 * own signals; paintEvent draws from the stored brush and picture. The student form runs the base
 * initialisation, then replaces brush, picture, height and margins.
 */
#include "webviewer/toolbar_widget.h"

#include "libuiparts/image_push_button.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace velqo {

namespace {

// Created without parent; the layout adopts it.
QAbstractButton* StateButton(const QString& folder, const QString& name)
{
    // The name "close" gives close_normal.png, close_hover.png and close_pressed.png in the
    // folder.
    auto* button = new ImagePushButton(folder + QStringLiteral("/%1_normal.png").arg(name),
                                       folder + QStringLiteral("/%1_hover.png").arg(name),
                                       folder + QStringLiteral("/%1_pressed.png").arg(name));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

ToolbarWidget::ToolbarWidget(QWidget* parent) : Widget(parent) {}

QString ToolbarWidget::GetSkinsDirPath()
{
    return Widget::GetSkinsDirPath() + QStringLiteral("/default/MainWindow");
}

bool ToolbarWidget::InitializeWindow()
{
    // A virtual call: for the student bar, the buttons and title_bk.png come from the student
    // folder.
    const QString folder = GetSkinsDirPath();
    background_ = QBrush(QColor(94, 133, 200, 255));
    picture_ = QPixmap(folder + QStringLiteral("/title_bk.png"));
    setFixedHeight(picture_.height());

    reload_ = StateButton(folder, QStringLiteral("reload"));
    minimize_ = StateButton(folder, QStringLiteral("minimize"));
    close_ = StateButton(folder, QStringLiteral("close"));

    auto* layout = new QHBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(reload_);
    layout->addWidget(minimize_);
    layout->addWidget(close_);
    setLayout(layout);

    // Signal to signal, with the checked flag of clicked dropped.
    connect(reload_, &QAbstractButton::clicked, this, &ToolbarWidget::SigReloadWebPage);
    connect(minimize_, &QAbstractButton::clicked, this, &ToolbarWidget::SigMinimizeWidget);
    connect(close_, &QAbstractButton::clicked, this, &ToolbarWidget::SigCloseWidget);
    return true;
}

void ToolbarWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background_);
    // The ground goes first, since the picture is drawn unscaled from the left corner and leaves
    // the rest of the bar to the brush.
    painter.drawRect(rect());
    painter.drawPixmap(0, 0, picture_);
}

ToolbarWidget2::ToolbarWidget2(QWidget* parent) : ToolbarWidget(parent) {}

QString ToolbarWidget2::GetSkinsDirPath()
{
    // Starts from Widget's path, not ToolbarWidget's, so a change to the teacher folder does not
    // reach this one.
    return Widget::GetSkinsDirPath() + QStringLiteral("/default/MainWindow/student");
}

bool ToolbarWidget2::InitializeWindow()
{
    // Has to come first: it creates the layout changed below and would overwrite the brush,
    // picture and height.
    ToolbarWidget::InitializeWindow();
    background_ = QBrush(QColor(73, 66, 67, 255));
    picture_ = QPixmap(GetSkinsDirPath() + QStringLiteral("/logo.png"));
    setFixedHeight(60);
    layout()->setContentsMargins(0, 0, 20, 0);
    return true;
}

}  // namespace velqo
