#include "libpagehost/custom_cef_view.h"

#include "libbedrock/modal_hook.h"
#include "libbedrock/safe_name.h"
#include "libpagehost/allowed_pages.h"

#include <QColor>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QRandomGenerator>

CustomCefView::CustomCefView(const QString& url, QWidget* parent) : velqo::QCefView(url, parent)
{
    // Only the program's own pages, not whatever file a page leads to.
    setBridgeFilter([](const QUrl& page) { return velqo::AllowedPages::IsProgramPage(page); });
    // A page names its download: callers get a plain file name, never a path.
    setDownloadNameFilter([](const QString& suggested) { return velqo::MakeSafeName(suggested); });
}

bool CustomCefView::ShowInformation(const QString& title, const QString& text)
{
    // The window may close while the box is open: it then deletes the box
    // with it, and this view is gone when exec() returns.
    QPointer<CustomCefView> alive(this);
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, window());
    velqo::ModalHook::Run(box, [&box] { return box ? box->exec() : int(QMessageBox::Rejected); });
    delete box.data();
    return !alive.isNull();
}

void CustomCefView::onQCefUrlRequest(const QString& url)
{
    ShowInformation(QStringLiteral("QCef Url Request"),
                    QStringLiteral("Current Thread: QT_UI\r\nUrl: %1").arg(url));
}

void CustomCefView::onQCefQueryRequest(const velqo::QCefQuery& query)
{
    if (!ShowInformation(QStringLiteral("QCef Query Request"),
                         QStringLiteral("Current Thread: QT_UI\r\nQuery: %1").arg(query.reqeust())))
        return;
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
