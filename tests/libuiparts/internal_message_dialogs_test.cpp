// The two message dialogs that stay inside the library; their sources are
// built into this test as well, since the library does not export them.
#include "libuiparts/message_box.h"
#include "libuiparts/msg_box.h"
#include "libuiparts/push_button.h"
#include "tests/libuiparts/test_pictures.h"
#include "tests/support/modal_answerer.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace velqo {
namespace {

// Gives null when no child button has that object name. The tests use the result unchecked, so the
// names passed in must match those the dialogs set on their buttons.
QPushButton* Named(QWidget& box, const char* name)
{
    return box.findChild<QPushButton*>(QString::fromLatin1(name));
}

// Runs box's own modal loop; a timer clicks the button when it is open.
template <typename Box>
int ExecAndClick(Box& box, QPushButton* button)
{
    // A zero timer cannot fire before an event loop runs, so the click is queued here and
    // delivered inside exec(). Clicking directly would come before the loop starts and leave
    // exec() waiting with nothing to end it.
    QTimer::singleShot(0, button, &QPushButton::click);
    return ModalHook::Run(&box, [&box] { return box.exec(); });
}

TEST(InternalMessageDialogs, MessageBoxAcceptsWithOkAndRejectsWithClose)
{
    MessageBox ok_box;
    EXPECT_EQ(ok_box.size(), QSize(335, 150));
    EXPECT_EQ(Named(ok_box, "bottomBtn")->text(), "确定");
    EXPECT_EQ(ExecAndClick(ok_box, Named(ok_box, "bottomBtn")), int(QDialog::Accepted));

    MessageBox closed_box;
    EXPECT_EQ(ExecAndClick(closed_box, Named(closed_box, "closeBtn")), int(QDialog::Rejected));

    closed_box.ShowTip();
    bool titled = false;
    for (QLabel* label : closed_box.findChildren<QLabel*>())
        titled = titled || label->text() == "提示";
    EXPECT_TRUE(titled);
}

TEST(InternalMessageDialogs, MsgBoxButtonsAreEmptyUntilFilled)
{
    MsgBox box;
    EXPECT_EQ(box.size(), QSize(280, 160));
    // Both buttons carry the same object name, so only their order tells them apart: index 0 is
    // "ok" and index 1 is "cancel". In the single-button form below, index 0 is hidden and index 1
    // takes over the "ok" text.
    auto buttons = box.findChildren<QPushButton*>(QStringLiteral("loginGreenButton"));
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), "");
    EXPECT_EQ(buttons[1]->text(), "");

    box.SetInfo("标题", "<b>正文</b>", QPixmap(), false);
    EXPECT_EQ(buttons[0]->text(), "ok");
    EXPECT_EQ(buttons[1]->text(), "cancel");
    // One box is run twice, so the second result also shows that a rejected run leaves nothing
    // behind that would spoil a later accept.
    EXPECT_EQ(ExecAndClick(box, buttons[1]), int(QDialog::Rejected));
    EXPECT_EQ(ExecAndClick(box, buttons[0]), int(QDialog::Accepted));

    MsgBox single;
    single.SetInfo("标题", "正文", QPixmap(), true);
    auto single_buttons = single.findChildren<QPushButton*>(QStringLiteral("loginGreenButton"));
    EXPECT_TRUE(single_buttons[0]->isHidden());
    EXPECT_EQ(single_buttons[1]->text(), "ok");
}

TEST(InternalMessageDialogs, MsgBoxClosesFromItsPictureCloseButton)
{
    MsgBox box;
    const auto pictures = box.findChildren<PushButton*>();
    ASSERT_EQ(pictures.size(), 1);
    PushButton* close = pictures[0];
    EXPECT_EQ(close->getPicName(), ":/sysButton/close");
    EXPECT_EQ(close->toolTip(), "close");
    // The lambda runs only once exec() spins the loop, by which time the resize below has given
    // the button an area that contains (0, 0).
    QTimer::singleShot(0, close, [close] { test::ClickAt(*close, QPoint(0, 0)); });
    close->resize(10, 10);
    EXPECT_EQ(ModalHook::Run(&box, [&box] { return box.exec(); }), int(QDialog::Rejected));
}

TEST(InternalMessageDialogs, BodiesArePaintedWhite)
{
    MessageBox message_box;
    MsgBox msg_box;
    for (QWidget* box : {static_cast<QWidget*>(&message_box), static_cast<QWidget*>(&msg_box)}) {
        QImage image(box->size(), QImage::Format_ARGB32_Premultiplied);
        // Starting from transparent pixels means that white at the sampled point can only come
        // from the box's own painting, not from what the image memory held before.
        image.fill(Qt::transparent);
        box->render(&image);
        // Inside the body, between the title row and the buttons.
        EXPECT_EQ(image.pixel(box->width() / 2, box->height() / 2), qRgb(255, 255, 255));
    }
}

}  // namespace
}  // namespace velqo
