/*
 * Keeps the two inner pages and the last verdict for the derived test pages, and frees whichever
 * inner page was never given a parent.
 */
#include "mirolan/devicetest/test_widget_frame.h"

#include <QFrame>
#include <QLayout>

namespace velqo {

TestWidgetFrame::TestWidgetFrame(QWidget* parent)
    : QWidget(parent), checking_page_(new QFrame), result_page_(new QFrame)
{
    checking_page_->setStyleSheet(InnerPageStyle());
    result_page_->setStyleSheet(InnerPageStyle());
    // A derived page only has to emit the signal. Direct connections run in the order they were
    // made, so slots connected later already find IsTestOk up to date.
    connect(this, &TestWidgetFrame::SigTestResult, this,
            [this](bool test_ok, const QString&) { SetTestOk(test_ok); });
}

TestWidgetFrame::~TestWidgetFrame()
{
    // Pages a derived page never stacked have no parent to free them.
    for (QFrame* page : {checking_page_.data(), result_page_.data()}) {
        if (page && !page->parent())
            delete page;
    }
}

const QString& TestWidgetFrame::InnerPageStyle()
{
    static const QString kStyle = QStringLiteral("QFrame {  margin:0px;  background:#ffffff;}");
    return kStyle;
}

void TestWidgetFrame::SetSkinDirPath(const QString& path)
{
    skin_dir_ = path;
}

void TestWidgetFrame::SetTestOk(bool test_ok)
{
    test_ok_ = test_ok;
}

void TestWidgetFrame::ClearPage(QFrame* page)
{
    delete page->layout();
    // Direct children are enough, since each deletes its own subtree; a recursive search would
    // also list objects freed along with their parents.
    qDeleteAll(page->findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly));
}

}  // namespace velqo
