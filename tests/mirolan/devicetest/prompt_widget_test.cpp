/*
 * Checks two prompt pages of the device test: the text and sizes they show, the signals their
 * buttons raise and what SetStudentStyle changes. Each test builds a page on the stack, and real
 * button clicks are counted by signal spies, so the wiring from button to signal is covered along
 * with the text. Colours are compared as parts of style sheets and rich text, so a change of
 * spacing or letter case in those strings breaks the checks as well.
 */
#include "mirolan/devicetest/audio_test_prompt_widget.h"
#include "mirolan/devicetest/prompt_widget.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace velqo {
namespace {

TEST(PromptWidget, ListsThePreparationsAndStartsTheTests)
{
    PromptWidget page;
    page.show();
    EXPECT_EQ(page.GetTitleLabel()->text(), QStringLiteral("请您在检测前做好如下准备:"));
    EXPECT_TRUE(page.GetTextLabel()->text().contains(QStringLiteral("4.请插好您的麦克风。")));
    EXPECT_EQ(page.GetStartButton()->text(), QStringLiteral("开始检测"));
    EXPECT_EQ(page.GetStartButton()->size(), QSize(100, 32));
    EXPECT_EQ(page.GetTextLabel()->font().pixelSize(), 12);
    EXPECT_EQ(page.GetTitleLabel()->font().pixelSize(), 14);
    // The spy has to exist before the click, since it counts only emissions made while it is
    // connected.
    QSignalSpy started(&page, &PromptWidget::sigButtonClicked);
    page.GetStartButton()->click();
    EXPECT_EQ(started.count(), 1);

    page.SetStudentStyle();
    EXPECT_EQ(page.GetTextLabel()->styleSheet(), "color:#746568;");
    EXPECT_TRUE(page.GetStartButton()->styleSheet().contains("background-color: #e94f63;"));
}

TEST(AudioTestPromptWidget, RecheckAndNextAreSignalsAndTheSpacerSaysNothing)
{
    AudioTestPromptWidget page;
    page.show();
    QDialogButtonBox* box = page.GetButtonBox();
    // The standard button codes serve only as handles: Ok is the recheck button, Ignore the spacer
    // and Cancel the step to the next test.
    QPushButton* recheck = box->button(QDialogButtonBox::Ok);
    QPushButton* spacer = box->button(QDialogButtonBox::Ignore);
    QPushButton* next = box->button(QDialogButtonBox::Cancel);
    EXPECT_EQ(recheck->text(), QStringLiteral("重新检测"));
    EXPECT_EQ(next->text(), QStringLiteral("下一项"));
    EXPECT_EQ(spacer->text(), "");
    EXPECT_EQ(spacer->width(), 10);
    // Left to right: 重新检测, the spacer, 下一项.
    EXPECT_LT(recheck->x(), spacer->x());
    EXPECT_LT(spacer->x(), next->x());

    QSignalSpy again(&page, &AudioTestPromptWidget::sigAudioTest);
    QSignalSpy onward(&page, &AudioTestPromptWidget::sigNextTest);
    spacer->click();
    // Counts cannot be negative, so a sum of 0 shows that neither signal was raised.
    EXPECT_EQ(again.count() + onward.count(), 0);
    recheck->click();
    next->click();
    EXPECT_EQ(again.count(), 1);
    EXPECT_EQ(onward.count(), 1);
}

TEST(AudioTestPromptWidget, TheStudentLookRecoloursOnlyTheCauseList)
{
    AudioTestPromptWidget page;
    const QString teacher = page.GetTextLabel()->text();
    EXPECT_TRUE(teacher.contains(QStringLiteral("<font color = #f91f55>您的声音有异常，可能是</font>")));
    EXPECT_TRUE(teacher.contains("</p><font color = #535353>"));
    EXPECT_TRUE(page.GetIconLabel()->styleSheet().contains("/skins/default/DeviceTestForm/notify_warn.png"));

    page.SetStudentStyle();
    const QString student = page.GetTextLabel()->text();
    EXPECT_TRUE(student.contains(QStringLiteral("<font color = #f91f55>您的声音有异常，可能是</font>")));
    EXPECT_TRUE(student.contains("</p><font color = #746568>"));
    EXPECT_FALSE(student.contains("#535353"));
    // Putting the one colour back must give the teacher's text exactly, which shows that nothing
    // else changed. replace() works in place, hence the copy.
    QString back = student;
    EXPECT_EQ(back.replace("#746568", "#535353"), teacher);
    EXPECT_TRUE(page.GetButtonBox()->button(QDialogButtonBox::Ok)->styleSheet().contains("#e94f63"));
}

}  // namespace
}  // namespace velqo
