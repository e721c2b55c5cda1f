/*
 * Makes a frameless top-level window the size of the primary screen, in which a single child frame
 * paints half-opaque black.
 */
#include "mirolan/legacy/back_drop_widget.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>

namespace velqo {

BackDropWidget::BackDropWidget() : QWidget(nullptr)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setFixedSize(screen->geometry().size());
    // The window's own background is fully transparent, so the dimming comes from this frame
    // alone; the zero margins below let it reach the edges.
    auto* sheet = new QFrame(this);
    sheet->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 50%);"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet);
}

}  // namespace velqo
