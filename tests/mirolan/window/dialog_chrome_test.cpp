// The dialog chrome: the message-style title strip, the dialog title bar and
// the network-error dialog's looks and results.
#include "mirolan/window/dialog_title_widget.h"
#include "mirolan/window/message_box_title_widget.h"
#include "mirolan/window/network_reconnect_widget.h"

#include "libuiparts/directory_locator.h"
#include "libuiparts/image_push_button.h"

#include "libbedrock/directory_manager.h"

#include "tests/mirolan/window/window_test_support.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velqo {
namespace {

// The expected paths in these tests are built on this folder, so they follow wherever the
// directory manager finds the skins.
QString Skins()
{
    return UiDirectoryManager()->GetSkinsDirPath();
}

using DialogChrome = test::WindowTest;

// A click on the strip's close button emits SigClose and does nothing else; whoever owns the
// dialog decides whether it closes.
TEST_F(DialogChrome, MessageBoxStripHasItsPicturesAndOnlyRaisesClose)
{
    QWidget dialog;
    auto* strip = new MessageBoxTitleWidget(&dialog);
    const QString folder = Skins() + "/default/Common/v2/";
    // The style sheet selects the frame by this object name. If the two differed, the rule would
    // match nothing and the background would not be drawn.
    EXPECT_EQ(strip->GetStrip()->objectName(), "MessageBoxMainFrame");
    EXPECT_EQ(strip->GetStrip()->height(), 30);
    EXPECT_EQ(strip->GetStrip()->styleSheet(),
              "QFrame#MessageBoxMainFrame{background-image:url(" + folder + "title.png);}");
    const QString close = strip->GetCloseButton()->styleSheet();
    EXPECT_TRUE(close.contains("image:url(" + folder + "close_normal.png)"));
    EXPECT_TRUE(close.contains("QPushButton:pressed{image:url(" + folder + "close_pressd.png);}"));
    EXPECT_TRUE(close.contains("QPushButton:hover{image:url(" + folder + "close_hover.png);}"));
    strip->SetTitle("进入教室");
    EXPECT_EQ(strip->GetTitleLabel()->text(), "进入教室");
    dialog.show();
    QSignalSpy closes(strip, &MessageBoxTitleWidget::SigClose);
    strip->GetCloseButton()->click();
    EXPECT_EQ(closes.count(), 1);
    // Both are still visible after the click, which shows that the strip closed neither itself nor
    // its parent.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(strip->isVisible());
}

// The path goes into the style sheet unchanged: it is not joined to the skins folder, and a file
// that does not exist, such as relative/x.png, is accepted.
TEST_F(DialogChrome, MessageBoxBackgroundPathIsUsedAsGiven)
{
    MessageBoxTitleWidget strip;
    const QString student = Skins() + "/default/Common/v2/stu/" + "title.png";
    strip.SetBackgroundImage(student);
    EXPECT_EQ(strip.GetStrip()->styleSheet(),
              "QFrame#MessageBoxMainFrame{background-image:url(" + student + ");}");
    strip.SetBackgroundImage("relative/x.png");
    EXPECT_EQ(strip.GetStrip()->styleSheet(),
              "QFrame#MessageBoxMainFrame{background-image:url(relative/x.png);}");
}

TEST_F(DialogChrome, DialogTitleBarTakesTheMainWindowCloseButtonAndAWiderMargin)
{
    DialogTitleWidget bar;
    const QString folder = Skins() + "/default/MainWindow";
    ImagePushButton* close = bar.GetCloseButton();
    EXPECT_EQ(close->NormalImage(), folder + "/close_normal.png");
    EXPECT_EQ(close->HoverImage(), folder + "/close_hover.png");
    EXPECT_EQ(close->PressedImage(), folder + "/close_pressed.png");
    // The button takes its size from the normal picture, so replacing that picture resizes the
    // button.
    EXPECT_EQ(close->size(), QPixmap(folder + "/close_normal.png").size());
    EXPECT_EQ(close->cursor().shape(), Qt::PointingHandCursor);
    // QMargins takes left, top, right, bottom: the title is moved in 20 pixels from the left and 5
    // from the top.
    EXPECT_EQ(bar.GetTitleLabel()->contentsMargins(), QMargins(20, 5, 0, 0));
    QFont font("Microsoft Yahei");
    // A font sized in pixels reports that number back through pixelSize(); one sized in points
    // would report -1.
    font.setPixelSize(17);
    bar.SetTitleFont(font);
    EXPECT_EQ(bar.GetTitleLabel()->font().pixelSize(), 17);
}

// Role 1 gets the student's picture and button colour. The other values tried, including -1 and 7,
// which lie outside the range, fall back to the teacher's look.
TEST_F(DialogChrome, ReconnectDialogLooksByRole)
{
    const QString student_band = Skins() + "/default/Common/stu/title.png";
    const QString teacher_band = Skins() + "/default/about/title_bk.png";
    for (int role : {1, 0, 2, 5, -1, 7}) {
        NetworkReconnectWidget dialog(role);
        const bool student = role == 1;
        const QImage band(student ? student_band : teacher_band);
        // Without this a missing picture could pass unnoticed, because two null images compare
        // equal.
        ASSERT_FALSE(band.isNull());
        // QImage equality also compares the pixel format, and the trip through a pixmap may change
        // it, so both sides are converted to the same one.
        EXPECT_EQ(dialog.GetTitleBand().toImage().convertToFormat(QImage::Format_ARGB32),
                  band.convertToFormat(QImage::Format_ARGB32))
            << role;
        // The button is found by its object name, here and in the tests below; renaming it makes
        // the lookup return null.
        auto* retry = dialog.findChild<QPushButton*>("NetworkReconnectWidget_Button");
        ASSERT_NE(retry, nullptr);
        EXPECT_EQ(retry->text(), "再试一次");
        EXPECT_EQ(retry->size(), QSize(100, 30));
        EXPECT_EQ(retry->styleSheet(), NetworkReconnectWidget::ButtonStyleSheet(role));
        // The later plain rule gives the colour at rest.
        EXPECT_TRUE(retry->styleSheet().contains(student ? "{background-color: rgb(255, 126, 100);}"
                                                         : "{background-color: rgb(111, 140, 223);}"))
            << role;
    }
}

TEST_F(DialogChrome, ReconnectDialogKeepsItsSizeAndTexts)
{
    NetworkReconnectWidget dialog(0);
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(360, 192));
    EXPECT_TRUE(dialog.windowFlags() & Qt::Tool);
    EXPECT_EQ(dialog.windowTitle(), "网络错误");
    EXPECT_EQ(dialog.GetTitleLabel()->text(), "网络错误");
    EXPECT_EQ(dialog.GetCloseButton()->toolTip(), "关闭");
    // The message is looked for by its text among all labels in the dialog, so it may move in the
    // layout without breaking the test.
    bool message = false;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        message = message || label->text() == "无法连接网络，请检查网络设置";
    EXPECT_TRUE(message);
}

TEST_F(DialogChrome, RetryRaisesOnceThenAcceptsAndCloseRaisesNothing)
{
    {
        NetworkReconnectWidget dialog(1);
        dialog.show();
        // Counts a signal only if the dialog is still visible when it is raised. A result of 1
        // therefore proves the order: first the signal, then accepting and hiding.
        int raised_while_open = 0;
        QObject::connect(&dialog, &NetworkReconnectWidget::SigNetworkReconnect,
                         [&] { raised_while_open += dialog.isVisible() ? 1 : 0; });
        QSignalSpy retries(&dialog, &NetworkReconnectWidget::SigNetworkReconnect);
        dialog.findChild<QPushButton*>("NetworkReconnectWidget_Button")->click();
        EXPECT_EQ(retries.count(), 1);
        EXPECT_EQ(raised_while_open, 1);
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        EXPECT_FALSE(dialog.isVisible());
    }
    {
        // Closing takes the other way out: the dialog ends as rejected and the retry signal is not
        // raised.
        NetworkReconnectWidget dialog(0);
        dialog.show();
        QSignalSpy retries(&dialog, &NetworkReconnectWidget::SigNetworkReconnect);
        dialog.GetCloseButton()->click();
        EXPECT_EQ(retries.count(), 0);
        EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
        EXPECT_FALSE(dialog.isVisible());
    }
}

// The lesson connected again by itself while the window ran: it closes,
// and the prompt says nobody asked to try again; "再试一次" still says so.
TEST_F(DialogChrome, TheReconnectPromptClosesWhenDismissedAndTellsAClickApart)
{
    QWidget parent;
    bool shown = false;
    bool stayed = false;
    // Ask blocks until its dialog has closed, so whatever must happen meanwhile is queued
    // beforehand. The zero timer fires once the event loop inside Ask runs, when the dialog is
    // already the active modal window.
    QTimer::singleShot(0, [&] {
        shown = QApplication::activeModalWidget() != nullptr;
        NetworkReconnectWidget::Dismiss();
    });
    // Bounded: a window the dismissal missed is closed here, and noted.
    QTimer::singleShot(5000, [&] {
        if (QWidget* left = QApplication::activeModalWidget()) {
            stayed = true;
            left->close();
        }
    });
    // False means that the prompt ended without a click on the retry button. The two flags rule
    // out other reasons: the dialog was really up, and the dismissal rather than the fallback
    // timer closed it.
    EXPECT_FALSE(NetworkReconnectWidget::Ask(&parent, 1));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(stayed);
    NetworkReconnectWidget::Dismiss();  // none runs: nothing happens

    // The same arrangement, but now the button is clicked while Ask runs, and that has to turn its
    // answer into true.
    QTimer::singleShot(0, [] {
        // The cast gives null both when no modal window is up and when it is another kind of
        // dialog, so one check covers both.
        auto* dialog = qobject_cast<NetworkReconnectWidget*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QPushButton*>("NetworkReconnectWidget_Button")->click();
    });
    EXPECT_TRUE(NetworkReconnectWidget::Ask(&parent, 0));
}

}  // namespace
}  // namespace velqo
