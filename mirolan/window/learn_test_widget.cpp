/*
 * Shows one web page in a framed window with a close button above it. The constructor lays out the
 * button row and the web view; Open creates the window in the caller's pointer on first use,
 * reuses it later, and shows it modal to the application.
 */
#include "mirolan/window/learn_test_widget.h"

#include "libuiparts/directory_locator.h"
#include "libuiparts/image_push_button.h"

#include "libbedrock/directory_manager.h"

#include "libpagehost/web_browser_widget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velqo {

LearnTestWidget::LearnTestWidget(const QString& url, QWidget* parent) : ResizeShadowWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground, false);
    setShadowHeight(1);
    setShadowWidth(1);
    resize(kWidth, kHeight);
    // The page's requests have no handler of the client here.
    web_ = new WebBrowserWidget(url, nullptr);
    const QString buttons =
        UiDirectoryManager()->GetSkinsDirPath() + QStringLiteral("/default/MainWindow/new_button/");
    close_ = new ImagePushButton(buttons + QStringLiteral("CloseBtn1.png"),
                                 buttons + QStringLiteral("CloseBtn2.png"),
                                 buttons + QStringLiteral("CloseBtn2.png"), this);
    auto* top = new QHBoxLayout();
    top->setContentsMargins(0, 0, shadowWidth() + 1, 0);
    top->addStretch();
    top->addWidget(close_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(top);
    // The column is this widget's layout, so adding the parentless web view makes this widget its
    // parent and owner.
    column->addWidget(web_);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
}

LearnTestWidget::~LearnTestWidget() = default;

LearnTestWidget* LearnTestWidget::Open(std::unique_ptr<LearnTestWidget>& window, const QString& url)
{
    if (!window)
        window = std::make_unique<LearnTestWidget>(url);
    // Modality has to be set before show, as Qt does not apply a change to a window that is
    // already visible.
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    // Ownership stays with the caller's unique_ptr, so the returned pointer must not be deleted.
    return window.get();
}

void LearnTestWidget::SetUrl(const QString& url)
{
    web_->setUrl(url);
}

}  // namespace velqo
