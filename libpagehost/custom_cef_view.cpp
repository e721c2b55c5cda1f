#include "libpagehost/custom_cef_view.h"

#include "libbedrock/modal_hook.h"

#include <QColor>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QRandomGenerator>

CustomCefView::CustomCefView(const QString& url, QWidget* parent)
    : velqo::QCefView(url, parent)
{
}

void CustomCefView::ShowInformation(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, window());
    velqo::ModalHook::Run(&box, [&box] { return box.exec(); });
}

void CustomCefView::onQCefUrlRequest(const QString& url)
{
    ShowInformation(QStringLiteral("QCef Url Request"),
                    QStringLiteral("Current Thread: QT_UI\r\nUrl: %1").arg(url));
}

void CustomCefView::onQCefQueryRequest(const velqo::QCefQuery& query)
{
    ShowInformation(QStringLiteral("QCef Query Request"),
                    QStringLiteral("Current Thread: QT_UI\r\nQuery: %1").arg(query.reqeust()));
    query.setResponseResult(true, query.reqeust().toUpper(), 0);
    responseQCefQuery(query);
}

void CustomCefView::onInvokeMethodNotify(int, int, const QString&, const QVariantList&) {}

void CustomCefView::changeColor()
{
    // Seeded with the milliseconds since boot.
    QElapsedTimer clock;
    clock.start();
    QRandomGenerator random(static_cast<quint32>(clock.msecsSinceReference()));
    const QColor colour = QColor::fromRgb(random.generate() & 0xffffffu);
    velqo::QCefEvent event(QStringLiteral("colorChangedEvent"));
    event.setStringProperty(QStringLiteral("color"), colour.name());
    broadcastEvent(QStringLiteral("colorChange"), event);
}
