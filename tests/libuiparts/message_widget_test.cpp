/*
 * Exercises the message box class and the show functions that open it: skins, sizes, button texts
 * and order, the content of each kind of box, countdowns, the animated icon and the default
 * button. Tests of the show functions go through Inspect, which catches the modal box, examines it
 * and then clicks Yes so that the blocking call can return. The other tests build a box directly
 * and read or drive it themselves. Expected style sheets are built from the same skins directory
 * the widgets use, so they hold wherever that directory lies.
 */
#include "libbedrock/directory_manager.h"
#include "libbedrock/modal_hook.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/message_functions.h"
#include "libuiparts/message_widget.h"
#include "tests/libuiparts/message_answers.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMovie>
#include <QProxyStyle>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTimer>

#include <functional>

namespace velqo {
namespace {

using test::AsBox;
using test::BoxButton;
using test::Click;

const QMessageBox::StandardButtons kYesNoButtons = QMessageBox::Yes | QMessageBox::No;
// Ignore is not an answer here but the gap between Yes and No: the tests below expect it to have
// no text, no border and a minimum width of 33 pixels.
const QMessageBox::StandardButtons kQuestion = QMessageBox::Yes | QMessageBox::No | QMessageBox::Ignore;

// Runs show, letting inspect look at the box before it is answered with Yes.
void Inspect(const std::function<void()>& show, const std::function<void(MessageWidget*)>& inspect)
{
    // The answerer has to exist before show runs, because show does not return until the box has
    // been answered. Capturing inspect by reference is enough, since the answerer ends with this
    // call.
    test::ScopedModalAnswerer answerer([&inspect](QObject* dialog) {
        MessageWidget* box = AsBox(dialog);
        inspect(box);
        // BoxButton gives null when the box has no Yes button; such a box is answered with 0
        // instead of a click.
        return BoxButton(box, QMessageBox::Yes) ? Click(box, QMessageBox::Yes) : 0;
    });
    show();
    // Without this count a show function that opened no box would pass, because the expectations
    // inside inspect would never run.
    EXPECT_EQ(answerer.count(), 1);
}

TEST(MessageWidget, StyleOneIsTheStudentSkinEveryOtherTheTeacherSkin)
{
    struct Case {
        int style;
        bool student;
        QSize size;
    };
    // Zero, a negative number and two values above 1 stand for the other styles: an unknown style
    // must give the 360 x 200 teacher box, not fail.
    const Case cases[] = {
        {1, true, {305, 200}},   {0, false, {360, 200}}, {3, false, {360, 200}},
        {-1, false, {360, 200}}, {5, false, {360, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        Inspect([&c] { showQuestion(nullptr, "q", "", "", c.style); },
                [&c](MessageWidget* box) {
                    // The cast yields null for any box that is not a StudentMessageWidget, which
                    // turns the runtime class into a flag comparable with the table.
                    EXPECT_EQ(qobject_cast<StudentMessageWidget*>(box) != nullptr, c.student);
                    EXPECT_EQ(box->size(), c.size);
                    EXPECT_EQ(box->minimumSize(), box->maximumSize()) << "fixed size";
                });
        // The plain delayed question is 360 x 240 in both skins.
        Inspect([&c] { showDelayedBoxQuestion(nullptr, "t", "x", kYesNoButtons, QMessageBox::Yes, c.style); },
                [](MessageWidget* box) { EXPECT_EQ(box->size(), QSize(360, 240)); });
    }
}

TEST(MessageWidget, SkinsDressButtonsCloseButtonAndTitleBar)
{
    const QString skins = UiDirectoryManager()->GetSkinsDirPath();
    MessageWidget teacher(nullptr, "t", "x", kQuestion);
    // Sheets are compared character for character, so even a changed blank in the skin's string
    // fails here although the button would look the same.
    EXPECT_EQ(BoxButton(&teacher, QMessageBox::Yes)->styleSheet(),
              "QPushButton {  background: #5e85c8;  border-radius: 4px;  font-size: 12px;  "
              "color: #ffffff;  min-width: 80px;  min-height: 30px;}QPushButton:pressed {  "
              "background: #4b6aa0;}QPushButton:hover {  background: #7e9dd3;}");
    EXPECT_EQ(BoxButton(&teacher, QMessageBox::Ignore)->styleSheet(), "border:none;min-width:33px;");
    // One arg call fills all three places, because QString::arg replaces every occurrence of the
    // lowest-numbered marker.
    EXPECT_EQ(teacher.GetCloseWidget()->styleSheet(),
              QString("QPushButton{border:none;image:url(%1/default/MainWindow/close_normal.png);}"
                      "QPushButton:pressed{image:url(%1/default/MainWindow/close_pressd.png);}"
                      "QPushButton:hover{image:url(%1/default/MainWindow/close_hover.png);}")
                  .arg(skins));
    EXPECT_EQ(teacher.GetTitleFrameWidget()->styleSheet(),
              QString("QFrame{background-image:url(%1/default/remotehelp/title.png);}").arg(skins));

    StudentMessageWidget student(nullptr, "t", "x", kQuestion);
    for (auto which : {QMessageBox::Yes, QMessageBox::No}) {
        EXPECT_EQ(BoxButton(&student, which)->styleSheet(),
                  "QPushButton {  background: #e94f63;  border-radius: 4px;  font-size: 12px;  "
                  "color: #ffffff;  min-width: 80px;  min-height: 30px;}QPushButton:pressed{  "
                  "background: #bd3748;}QPushButton:hover{  background: #ed7282;}");
    }
    // This prefix ends in a slash, so the file name follows the marker directly: %1title.png
    // becomes .../v2/stu/title.png. In the teacher sheets the marker is the bare skins directory.
    const QString stu = skins + "/default/Common/v2/stu/";
    EXPECT_EQ(student.GetCloseWidget()->styleSheet(),
              QString("QPushButton{  border:none;  image:url(%1close_normal.png);}"
                      "QPushButton:pressed{  image:url(%1close_pressd.png);}"
                      "QPushButton:hover{  image:url(%1close_hover.png);}")
                  .arg(stu));
    EXPECT_EQ(student.GetTitleFrameWidget()->styleSheet(),
              QString("QFrame {  background-image:url(%1title.png);  border:none;}").arg(stu));
    EXPECT_EQ(student.GetCloseWidget()->size(), QSize(26, 25));
}

TEST(MessageWidget, ButtonTextsAreReplacedOnlyWhenGiven)
{
    struct Case {
        QString yes_text;
        QString no_text;
        QString yes_shown;
        QString no_shown;
    };
    // A question takes its two texts only as a pair. With 继续 and an empty second text both buttons
    // keep 确认 and 取消; just the last row, where both are given, changes them.
    const Case cases[] = {
        {"", "", "确认", "取消"},
        {"继续", "", "确认", "取消"},
        {"", "返回", "确认", "取消"},
        {"继续", "返回", "继续", "返回"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yes_text.toStdString() + "/" + c.no_text.toStdString());
        Inspect([&c] { showQuestion(nullptr, "q", c.yes_text, c.no_text, 0); },
                [&c](MessageWidget* box) {
                    EXPECT_EQ(BoxButton(box, QMessageBox::Yes)->text(), c.yes_shown);
                    EXPECT_EQ(BoxButton(box, QMessageBox::No)->text(), c.no_shown);
                    EXPECT_EQ(BoxButton(box, QMessageBox::Ignore)->text(), "");
                });
    }

    // Each text on its own replaces its button's; a missing button is skipped.
    MessageWidget box;
    box.SetButtonBoxText("好", "不");
    EXPECT_EQ(BoxButton(&box, QMessageBox::Yes)->text(), "好");
    EXPECT_EQ(BoxButton(&box, QMessageBox::No), nullptr);
    // An information box takes a single text, so here one text is enough to replace the label.
    Inspect([] { showInformation(nullptr, "i", "知道了", true, 0); },
            [](MessageWidget* shown) { EXPECT_EQ(BoxButton(shown, QMessageBox::Yes)->text(), "知道了"); });
}

// Lays buttons out the way a GNOME desktop does, to show the box keeps its
// own order anyway.
class DesktopOrderStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Overrides the one hint that decides the button order of a dialog button box. All other hints
    // go on to the wrapped style, so nothing else about the widgets changes.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::GnomeLayout;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

TEST(MessageWidget, SpacerStandsBetweenConfirmAndCancelOnAnyDesktop)
{
    // The name is kept rather than the style pointer, because QApplication owns its style and may
    // delete the old one when another is set. The proxy in turn owns the base style created for
    // it, so nothing is deleted by hand here.
    const QString app_style = QApplication::style()->objectName();
    QApplication::setStyle(new DesktopOrderStyle(QStyleFactory::create(app_style)));
    Inspect([] { showQuestion(nullptr, "q", "", "", 0); },
            [](MessageWidget* box) {
                // Positions are reliable only after the box is shown and pending events have run
                // the layout; before that the x values say nothing about the order.
                box->show();
                QApplication::processEvents();
                const int yes = BoxButton(box, QMessageBox::Yes)->x();
                const int spacer = BoxButton(box, QMessageBox::Ignore)->x();
                const int no = BoxButton(box, QMessageBox::No)->x();
                EXPECT_LT(yes, spacer);
                EXPECT_LT(spacer, no);
            });
    // The style applies to the whole application, so leaving the proxy in place would affect the
    // tests that run after this one.
    QApplication::setStyle(app_style);
}

TEST(MessageWidget, BoxesCarryTheirKindsContent)
{
    Inspect([] { showWarning(nullptr, "<b>bold</b>", 0); },
            [](MessageWidget* box) {
                EXPECT_EQ(box->GetTitleWidget()->text(), "警告");
                // Texts from outside are never rendered as markup.
                EXPECT_EQ(box->GetTextWidget()->text(), "<b>bold</b>");
                EXPECT_EQ(box->GetTextWidget()->textFormat(), Qt::PlainText);
                EXPECT_EQ(box->GetTitleWidget()->textFormat(), Qt::PlainText);
            });
    Inspect([] { showError(nullptr, "e", 0); },
            [](MessageWidget* box) { EXPECT_EQ(box->GetTitleWidget()->text(), "错误"); });
    Inspect([] { showCheckBoxQuestion(nullptr, "标题", "下次不再提示", kYesNoButtons, QMessageBox::No, 1); },
            [](MessageWidget* box) {
                EXPECT_EQ(box->GetTitleWidget()->text(), "标题");
                // The given text goes into the check box, so the ordinary label must be hidden.
                // isHidden asks about the widget itself and works even while its window is not on
                // screen, when isVisible would be false for every child.
                EXPECT_TRUE(box->GetTextWidget()->isHidden());
                EXPECT_EQ(box->findChild<QCheckBox*>()->text(), "下次不再提示");
                EXPECT_TRUE(BoxButton(box, QMessageBox::No)->isDefault());
            });
    Inspect([] { showExitClassRoomQuestion(nullptr, "t", "x", kYesNoButtons, QMessageBox::Yes, 0); },
            [](MessageWidget* box) {
                const auto choices = box->findChildren<QRadioButton*>();
                // A wrong count must stop here, as the indexing below would run past the list.
                // ASSERT leaves only this lambda, so Inspect still answers the box and the test
                // does not hang.
                ASSERT_EQ(choices.size(), 2);
                EXPECT_EQ(choices[0]->text(), "暂时离开");
                EXPECT_TRUE(choices[0]->isChecked());
                EXPECT_EQ(choices[1]->text(), "结束课程");
                EXPECT_EQ(choices[1]->font().pixelSize(), 15);
            });
    Inspect([] { showReqSpeakQuestion(nullptr, "t", "x", kYesNoButtons, QMessageBox::No, 0); },
            [](MessageWidget* box) {
                EXPECT_TRUE(BoxButton(box, QMessageBox::No)->isDefault());
                EXPECT_FALSE(BoxButton(box, QMessageBox::Yes)->isDefault());
            });
}

TEST(MessageWidget, MinuteChoicesShowTheirPictures)
{
    const QString delayed = UiDirectoryManager()->GetSkinsDirPath() + "/default/delayed/";
    Inspect([] { showDelayedBoxQuestionEx(nullptr, "标题", "x", kYesNoButtons, QMessageBox::Yes, 0); },
            [&delayed](MessageWidget* box) {
                // The minute choices take the place of the ordinary message area: the main frame
                // is hidden and the main widget is used instead.
                EXPECT_TRUE(box->GetMainFrameWidget()->isHidden());
                EXPECT_FALSE(box->GetMainWidget()->isHidden());
                const auto choices = box->findChildren<QRadioButton*>();
                ASSERT_EQ(choices.size(), 3);
                EXPECT_EQ(choices[2]->styleSheet(),
                          "QRadioButton::indicator {  width: 87px;  height: 19px;}"
                          "QRadioButton::indicator:unchecked {  image:url(" +
                              delayed + "15_normal.png);}QRadioButton::indicator:checked {  image:url(" +
                              delayed +
                              "15_check.png);}QRadioButton::indicator:unchecked:hover {  "
                              "image:url(" +
                              delayed + "15_hover.png);}");
                // The button is exactly as large as its 87 x 19 indicator, so the picture fills it
                // and no room remains for a text.
                EXPECT_EQ(choices[0]->size(), QSize(87, 19));
                // This variant leaves the caption empty although a title was passed; the plain
                // variant below shows the title there.
                EXPECT_EQ(box->GetMainWidget()->findChild<QLabel*>()->text(), "");
            });
    Inspect([] { showDelayedBoxQuestion(nullptr, "标题", "x", kYesNoButtons, QMessageBox::Yes, 0); },
            [&delayed](MessageWidget* box) {
                const auto choices = box->findChildren<QRadioButton*>();
                ASSERT_EQ(choices.size(), 3);
                // The hover rule stands last in the sheet, so comparing the end is enough to tell
                // the two variants apart.
                EXPECT_TRUE(choices[0]->styleSheet().endsWith(
                    "QRadioButton::indicator:unchecked:hover {  image:url(" + delayed + "5_normal.png);}"))
                    << "the plain variant has no hover picture";
                auto* caption = box->GetMainWidget()->findChild<QLabel*>();
                EXPECT_EQ(caption->text(), "标题");
                EXPECT_EQ(caption->font().pixelSize(), 16);
            });
}

// Counts the ticks of the box's timer until the box ends.
struct TickCounter {
    // The box must already own its timer, since the connection is made to whatever findChild
    // returns now. Looking at direct children only keeps timers inside child widgets out of the
    // count. The lambda holds this, so the counter has to stay alive while the timer can still
    // fire.
    explicit TickCounter(MessageWidget& box) : finished(&box, &QDialog::finished)
    {
        QObject::connect(box.findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly), &QTimer::timeout,
                         [this] { ++ticks; });
    }
    QSignalSpy finished;
    int ticks = 0;
};

TEST(MessageWidget, CountdownAcceptsWhenTheTimeRunsOut)
{
    MessageWidget box(nullptr, "t", "x", kQuestion);
    box.show();
    // SetShowTime comes last, so that the text mode and the length of a second are in place when
    // counting begins. With 10 milliseconds per second, a count of 2 takes about 20 milliseconds.
    box.SetShowTimeText(true);
    box.SetSecondLength(10);
    box.SetShowTime(2);
    // The leading bracket pins the whole number: a text with 12 would contain 2</font> but not
    // >2</font>.
    EXPECT_TRUE(box.GetTextWidget()->text().contains(">2</font>"));
    TickCounter counter(box);
    ASSERT_TRUE(test::WaitUntil([&] { return counter.finished.count() == 1; }));
    // The first tick takes the count from 2 to 1, the second from 1 to 0, and the box ends on that
    // second tick without waiting for a third.
    EXPECT_EQ(counter.ticks, 2);
    EXPECT_EQ(counter.finished.at(0).at(0).toInt(), int(QMessageBox::Yes));
    EXPECT_EQ(box.result(), int(QMessageBox::Yes));
    // The result is Yes although nobody clicked, so a null clicked button is what tells a timeout
    // from a real answer.
    EXPECT_EQ(box.clickedButton(), nullptr);
    EXPECT_TRUE(box.GetTextWidget()->text().contains(">0</font>"));
    EXPECT_FALSE(box.isVisible());
}

TEST(MessageWidget, ZeroCountdownAcceptsAtOnce)
{
    MessageWidget box(nullptr, "t", "x", kQuestion);
    box.SetShowTimeText(true);
    box.SetSecondLength(60000);  // a whole minute per second: only "at once" can pass
    box.SetShowTime(0);
    // Ends the modal loop after three seconds if the countdown does not. The code -2 differs from
    // Yes, so the test then fails instead of hanging. With the box as context, the callback is
    // dropped if the box is gone first.
    QTimer::singleShot(3000, &box, [&box] { box.done(-2); });
    // The count is already zero before the box opens, yet the acceptance has to reach the loop
    // started by exec, or the call would not return Yes.
    EXPECT_EQ(ModalHook::Run(&box, [&box] { return box.exec(); }), int(QMessageBox::Yes));
    EXPECT_TRUE(box.GetTextWidget()->text().contains(">0</font>"));
}

TEST(MessageWidget, TimedBoxWithoutCountdownClosesAfterItsSeconds)
{
    MessageWidget box(nullptr, "t", "x");
    box.show();
    box.SetSecondLength(10);
    box.SetShowTime(3);
    EXPECT_EQ(box.GetTextWidget()->text(), "x") << "no countdown text";
    TickCounter counter(box);
    ASSERT_TRUE(test::WaitUntil([&] { return counter.finished.count() == 1; }));
    EXPECT_EQ(counter.ticks, 3);
    // Without the countdown text a timeout merely closes the box: after three ticks the result is
    // Rejected, not the Yes of the countdown tests.
    EXPECT_EQ(box.result(), int(QDialog::Rejected));
    EXPECT_EQ(box.standardButton(box.clickedButton()), QMessageBox::NoButton);
}

// A one-pixel GIF, written out for the movie to read.
QString WriteGif(const QString& name)
{
    static const unsigned char kGif[] = {
        'G', 'I', 'F', '8', '9', 'a',  1, 0, 1, 0, 0x80, 0, 0, 0xff, 0xff, 0xff, 0, 0,    0, 0x21, 0xf9, 4,
        1,   0,   0,   0,   0,   0x2c, 0, 0, 0, 0, 1,    0, 1, 0,    0,    2,    2, 0x44, 1, 0,    0x3b};
    const QString path = test::TestEnvironment::MakeFolder("gif") + "/" + name;
    QFile file(path);
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a QString.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The data reaches the disk when the QFile is destroyed on return, before the caller hands the
    // path to a movie.
    file.write(reinterpret_cast<const char*>(kGif), sizeof kGif);
    return path;
}

TEST(MessageWidget, LaterGifReplacesAnEarlierOrEmptyOne)
{
    const QString gif = WriteGif("wait.gif");
    MessageWidget box;
    // The icon can count as visible later only if its window is shown, because isVisible also
    // depends on the parents.
    box.show();
    box.SetGifIcon("");
    EXPECT_TRUE(box.GetIconWidget()->isHidden());
    box.SetGifIcon(gif);
    QMovie* movie = box.GetIconWidget()->movie();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->fileName(), gif);
    EXPECT_TRUE(movie->isValid());
    EXPECT_TRUE(box.GetIconWidget()->isVisible());
    EXPECT_EQ(movie->scaledSize(), QSize(20, 20));

    const QString other = WriteGif("other.gif");
    box.SetGifIcon(other);
    // The movie is fetched from the label again, since setting another file may replace the movie
    // object and leave the earlier pointer dangling.
    EXPECT_EQ(box.GetIconWidget()->movie()->fileName(), other);
    box.SetGifIcon("");
    EXPECT_TRUE(box.GetIconWidget()->isHidden());
    // An empty path leaves a movie on the label, so hiding the label is not enough; the movie must
    // also stop running.
    EXPECT_NE(box.GetIconWidget()->movie()->state(), QMovie::Running);
}

TEST(MessageWidget, DefaultButtonMustBelongToTheBox)
{
    MessageWidget box(nullptr, "t", "x", kYesNoButtons, QMessageBox::No);
    EXPECT_TRUE(BoxButton(&box, QMessageBox::No)->isDefault());
    QPushButton stranger;
    // Three requests that must change nothing: a button from outside the box, a standard button
    // the box does not have, and null. No was the default before and has to remain so.
    box.setDefaultButton(&stranger);
    box.setDefaultButton(QMessageBox::Ok);  // not in the box
    box.setDefaultButton(static_cast<QPushButton*>(nullptr));
    EXPECT_FALSE(stranger.isDefault());
    EXPECT_TRUE(BoxButton(&box, QMessageBox::No)->isDefault());
    EXPECT_EQ(box.standardButton(&stranger), QMessageBox::NoButton);
}

}  // namespace
}  // namespace velqo
