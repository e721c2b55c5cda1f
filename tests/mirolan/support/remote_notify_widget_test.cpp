/*
 * Checks the notice offered while a help request is unanswered: the texts it shows, and that each
 * of its three buttons closes it with its own result code and emits at most one signal, which is
 * how a caller tells withdraw, retry and plain closing apart.
 */
#include "mirolan/support/remote_notify_widget.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

namespace velqo {
namespace {

// Exact match, first hit, nullptr if there is none; an empty text finds the button without a
// caption.
QPushButton* ButtonWithText(QWidget& window, const QString& text)
{
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

TEST(RemoteNotifyWidgetTest, ShowsTheAdviceAndTwoWaysOut)
{
    RemoteNotifyWidget notice;
    EXPECT_TRUE(notice.windowFlags() & Qt::Tool);
    EXPECT_EQ(notice.minimumSize(), QSize(360, 316));
    QStringList texts;
    for (QLabel* label : notice.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("远程协助")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1.您填写的远程ID和密码可能有误，可尝试再次请求。")));
    EXPECT_TRUE(texts.contains(QStringLiteral("2.请查看【设置】>【用户帮助】，问题若已解决，请撤回请求。")));
    // The heading is the text of a check box and not of a label, so it is not among the texts
    // collected above.
    const auto* heading = notice.findChild<QCheckBox*>();
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), QStringLiteral("系统小哥暂未应答，建议尝试以下两个方案"));
    EXPECT_FALSE(heading->isChecked());
    EXPECT_NE(ButtonWithText(notice, QStringLiteral("撤回请求")), nullptr);
    EXPECT_NE(ButtonWithText(notice, QStringLiteral("再次请求")), nullptr);
}

TEST(RemoteNotifyWidgetTest, EachButtonEndsTheNoticeWithItsCode)
{
    struct Case {
        const char* button;  // empty: the title bar's close button
        int code;
        int cancel_signals;
        int retry_signals;
    };
    const Case cases[] = {
        {"撤回请求", 262144, 1, 0},
        {"再次请求", 524288, 0, 1},
        {"", 2097152, 0, 0},
    };
    // A new notice for each case, because a click ends it and the signal counts must start at
    // zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        RemoteNotifyWidget notice;
        QSignalSpy cancel(&notice, &RemoteNotifyWidget::SigCancelRemoteHelp);
        QSignalSpy retry(&notice, &RemoteNotifyWidget::SigRetryRemoteHelp);
        notice.show();
        QPushButton* button = ButtonWithText(notice, QString::fromUtf8(c.button));
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(notice.result(), c.code);
        EXPECT_FALSE(notice.isVisible());
        EXPECT_EQ(cancel.count(), c.cancel_signals);
        EXPECT_EQ(retry.count(), c.retry_signals);
    }
    // Ties the bare numbers in the table to the QMessageBox buttons, so a result can be compared
    // with either form.
    EXPECT_EQ(QMessageBox::Abort, 262144);
    EXPECT_EQ(QMessageBox::Retry, 524288);
    EXPECT_EQ(QMessageBox::Close, 2097152);
}

}  // namespace
}  // namespace velqo
