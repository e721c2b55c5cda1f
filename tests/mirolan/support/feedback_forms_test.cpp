/*
 * Drives the opinion form, the teacher's comment and the student's rating as a user would: fill
 * in, press commit, then check the message box, the form and what the test backend received.
 * Requests run asynchronously, so a test waits for their outcome by watching boxes_, where the
 * fixture's answerer collects the text of each message box. The rating tests read the expected
 * tags from the server's database and wait until the form shows them before they tick a box. The
 * last test redirects the process-wide endpoint table to servers that give unusable replies or
 * hang up, and restores it after each form.
 */
#include "mirolan/support/feedback_widget.h"
#include "mirolan/support/student_feedback_widget.h"
#include "mirolan/support/teacher_feedback_widget.h"

#include "libbedrock/utf8_text.h"
#include "libbedrock/version_info.h"
#include "libcomms/http_request_url.h"
#include "libcomms/role_type.h"
#include "libcomms/url_config_sources.h"
#include "libcomms/url_configurator.h"
#include "libuiparts/custom_color_placeholder_text_edit.h"
#include "libuiparts/image_tool_button.h"
#include "libuiparts/message_widget.h"
#include "mirolan/session/login_user_record.h"
#include "tests/mirolan/backend/backend_test_support.h"
#include "tests/support/http_stub.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/tcp_stub.h"
#include "tests/support/test_environment.h"
#include "tools/devserver/dev_store.h"
#include "tools/devserver/seed_data.h"
#include "tools/devserver/store_records.h"

#include <gtest/gtest.h>
#include <libconfig.h++>

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <memory>
#include <string>
#include <vector>

namespace velqo {
namespace {

using test::HttpReply;
using test::LogInAs;
using test::RequestsTo;
using test::ScopedModalAnswerer;
using test::Submissions;
using test::WaitUntil;

const std::string kEnded = SeedData::kEndedCourse;
const QString kSent = QStringLiteral("提交成功");
// Shown by the opinion form and the teacher's form. Failures of the rating form carry other texts,
// such as "request error" in the last test.
const QString kFailed = QStringLiteral("提交失败，请检查网络连接是否正常");

// The opened forms answer every information box at once and keep its text.
class FormTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        answerer_ = std::make_unique<ScopedModalAnswerer>([this](QObject* dialog) {
            auto* box = qobject_cast<MessageWidget*>(dialog);
            // A dialog of another class fails the test but is still answered with Ok, so the test
            // does not hang on it. ASSERT is no option here, because it needs a function that
            // returns nothing.
            EXPECT_NE(box, nullptr);
            if (box)
                boxes_ << box->GetTextWidget()->text();
            return static_cast<int>(QMessageBox::Ok);
        });
    }
    void TearDown() override
    {
        // The answerer goes last, so a box that opens during the base class's clean-up still gets
        // its answer.
        test::BackendTest::TearDown();
        answerer_.reset();
    }

    // Logs in and hands the token to the record the feedback form reads.
    void LogIn(int role) { GetLoginUserRecord()->token = LogInAs(role).data.token; }

    // Looks through every text collected so far, so a box from an earlier step satisfies it at
    // once. A test that expects the same text again clears boxes_ or waits for its size instead.
    bool WaitForBox(const QString& text)
    {
        return WaitUntil([&] { return boxes_.contains(text); });
    }

    // Texts in the order the boxes appeared. The answerer below writes to this list, so the list
    // is declared first and destroyed after it.
    QStringList boxes_;
    std::unique_ptr<ScopedModalAnswerer> answerer_;
};

// ---- Opinion feedback ----

TEST_F(FormTest, FeedbackSendsTheTextWithSystemNameAndVersion)
{
    LogIn(kRoleTeacher);
    // The backend keeps the submissions of earlier tests, so the test compares with the number
    // before its own.
    const std::size_t before = Submissions("feedback").size();
    FeedbackWidget form(nullptr, 140);
    form.show();
    form.GetTextEdit()->setPlainText(QStringLiteral("课件翻页有点慢"));
    // A click on a disabled button does nothing, so the test stops here instead of waiting for a
    // box that cannot come.
    ASSERT_TRUE(form.GetCommitButton()->isEnabled());
    form.GetCommitButton()->click();
    ASSERT_TRUE(WaitForBox(kSent)) << boxes_.join('|').toStdString();
    // Success hides the form and clears its text, so nothing is left over when it is shown again.
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.GetTextEdit()->toPlainText().isEmpty());

    const std::vector<std::string> bodies = Submissions("feedback");
    ASSERT_EQ(bodies.size(), before + 1);
    const std::string version = ws2s(GetProductVersionInfo(std::wstring()));
    // Compares the whole body as text, so the order of the keys and the absence of further ones
    // count as well. The version is read at run time and need not be kept up to date here.
    EXPECT_EQ(bodies.back(), R"({"token":")" + GetLoginUserRecord()->token +
                                 R"(","content":"课件翻页有点慢","osName":"Windows","version":")" + version +
                                 R"("})");
}

TEST_F(FormTest, FeedbackCountsUnitsAndCutsWithoutSplittingACharacter)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // outside the BMP: two units
    struct Case {
        const char* name;
        int limit;
        QString typed;
        QString kept;
        QString counter;
    };
    // CounterText takes the units still free: 137 letters and a pair make 139, which leaves 1.
    // With 139 letters the pair would end at 141, so it is dropped whole along with the "b", and
    // again 1 is free. A limit of 0 turns off both the cut and the counter.
    const Case cases[] = {
        {"200 pasted", 140, QString(200, 'a'), QString(140, 'a'), FeedbackWidget::CounterText(0)},
        {"pair counts two", 140, QString(137, 'a') + face, QString(137, 'a') + face,
         FeedbackWidget::CounterText(1)},
        {"pair at the cut", 140, QString(139, 'a') + face + "b", QString(139, 'a'),
         FeedbackWidget::CounterText(1)},
        {"no limit", 0, QString(300, 'a'), QString(300, 'a'), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit is fixed by the constructor, so each case needs a form of its own.
        FeedbackWidget form(nullptr, c.limit);
        EXPECT_EQ(form.GetCounterLabel()->text(),
                  c.limit > 0 ? FeedbackWidget::CounterText(c.limit) : QString());
        form.GetTextEdit()->setPlainText(c.typed);
        EXPECT_EQ(form.GetTextEdit()->toPlainText(), c.kept);
        if (c.kept != c.typed) {  // a cut leaves the cursor at the end
            EXPECT_EQ(form.GetTextEdit()->textCursor().position(), c.kept.size());
        }
        EXPECT_EQ(form.GetCounterLabel()->text(), c.counter);
        EXPECT_TRUE(form.GetCommitButton()->isEnabled());
    }
    StudentAdviseFeedbackWidget student;
    // This form takes no limit from its caller and still cuts at 140.
    student.GetTextEdit()->setPlainText(QString(141, 'x'));
    EXPECT_EQ(student.GetTextEdit()->toPlainText().size(), 140);
}

TEST_F(FormTest, FeedbackRefusesEmptyAndBlankTextWithoutSending)
{
    LogIn(kRoleTeacher);
    const int before = RequestsTo("/api/feedback");
    FeedbackWidget form(nullptr, 140);
    // Calls the slot directly, so the check for empty text is reached whatever the state of the
    // button.
    form.OnCommitButton();
    // Blanks enable the button, and only the commit refuses them, with another message than the
    // one for empty text.
    form.GetTextEdit()->setPlainText(QStringLiteral(" \n\t\n "));
    EXPECT_TRUE(form.GetCommitButton()->isEnabled());
    form.GetCommitButton()->click();
    EXPECT_EQ(boxes_, (QStringList{QStringLiteral("不能为空"), QStringLiteral("不能发送空白信息")}));
    // Gives a request sent by mistake time to reach the server before the count is compared.
    test::Settle();
    EXPECT_EQ(RequestsTo("/api/feedback"), before);
}

TEST_F(FormTest, FeedbackFailureKeepsTheTextAndPressesWaitForTheReply)
{
    LogIn(kRoleStudent);
    // Replaces the token that LogIn has just stored, so it must come after it. The form reads the
    // record, and the backend refuses this token.
    GetLoginUserRecord()->token = "not-a-token";
    const int before = RequestsTo("/api/feedback");
    FeedbackWidget form(nullptr, 140);
    form.show();
    form.GetTextEdit()->setPlainText(QStringLiteral("打不开课件"));
    form.GetCommitButton()->click();
    // The second press must be swallowed: one request arrives and one box opens, as the counts
    // below check.
    form.GetCommitButton()->click();  // while the first one runs
    ASSERT_TRUE(WaitForBox(kFailed));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.GetTextEdit()->toPlainText(), QStringLiteral("打不开课件"));
    test::Settle();
    // Makes sure first that the request has arrived, then that it was the only one.
    EXPECT_TRUE(test::RequestsReach("/api/feedback", before + 1));
    EXPECT_EQ(RequestsTo("/api/feedback"), before + 1);
    EXPECT_EQ(boxes_, QStringList{kFailed});
}

// ---- Teacher comment ----

TEST_F(FormTest, TeacherCommentStartsWithTheModelTextAndRefusesBlanks)
{
    TeacherFeedbackWidget form(QString::fromStdString(kEnded), QString());
    EXPECT_EQ(form.GetTitleLabel()->text(), QStringLiteral("老师反馈"));
    // The model text is only a placeholder of five lines. It does not count as content, so the
    // button below is still disabled.
    EXPECT_EQ(form.GetTextEdit()->placeholderText().split('\n').size(), 5);
    EXPECT_FALSE(form.GetCommitButton()->isEnabled());
    EXPECT_EQ(form.GetCounterLabel()->text(), FeedbackWidget::CounterText(150));
    // Each of these characters takes one unit, so 151 are cut to 150. This form's limit is 150,
    // not 140.
    form.GetTextEdit()->setPlainText(QString(151, QChar(0x597d)));
    EXPECT_EQ(form.GetTextEdit()->toPlainText().size(), 150);
    // The button accepts three blanks and the commit refuses them, as in the opinion form.
    form.GetTextEdit()->setPlainText(QStringLiteral("   "));
    form.GetCommitButton()->click();
    EXPECT_EQ(boxes_, QStringList{QStringLiteral("不能发送空白信息")});
}

TEST_F(FormTest, TeacherCommentGoesToTheCourseAndIgnoresFeedbackReplies)
{
    LogIn(kRoleTeacher);
    const std::size_t before = Submissions("teacher_comment").size();
    TeacherFeedbackWidget form(QString::fromStdString(kEnded), QString());
    form.show();
    // Another form's feedback succeeds while this one is open.
    FeedbackWidget other(nullptr, 0);
    other.GetTextEdit()->setPlainText(QStringLiteral("别的意见"));
    other.OnCommitButton();
    ASSERT_TRUE(WaitForBox(kSent));
    // A success that belongs to the other form must neither close this one nor open a second box
    // for it.
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(boxes_.size(), 1);

    form.GetTextEdit()->setPlainText(QStringLiteral("认真完成了练习 <b>很好</b>"));
    form.GetCommitButton()->click();
    // Waits for the number of boxes, because the first form has already left kSent in the list and
    // WaitForBox would return at once.
    ASSERT_TRUE(WaitUntil([&] { return boxes_.size() == 2; }));
    EXPECT_EQ(boxes_.last(), kSent);
    EXPECT_FALSE(form.isVisible());
    const std::vector<std::string> bodies = Submissions("teacher_comment");
    ASSERT_EQ(bodies.size(), before + 1);
    EXPECT_NE(bodies.back().find(R"("courseUuid":")" + kEnded + R"(")"), std::string::npos) << bodies.back();
    // The tags typed by the teacher are ordinary text and must arrive exactly as typed.
    EXPECT_NE(bodies.back().find(R"("appraiseContent":"认真完成了练习 <b>很好</b>")"), std::string::npos)
        << bodies.back();
}

TEST_F(FormTest, TeacherCommentRefusedByTheBackendStaysOpen)
{
    // The login itself succeeds; it is the comment that the backend turns down because of the
    // role.
    LogIn(kRoleStudent);  // only the lesson's teacher may comment
    TeacherFeedbackWidget form(QString::fromStdString(kEnded), QString());
    form.show();
    form.GetTextEdit()->setPlainText(QStringLiteral("评语"));
    form.GetCommitButton()->click();
    ASSERT_TRUE(WaitForBox(kFailed));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.GetTextEdit()->toPlainText(), QStringLiteral("评语"));
}

// ---- After-class rating ----

class RatingTest : public FormTest {
protected:
    // Reads the tags of a level from the database file the server uses, so the tests need no copy
    // of the texts. Levels run from 1 to 5 while star buttons count from 0, so button 2 belongs to
    // Tags(3). The order of the rows is the order of the boxes.
    std::vector<StarTagRow> Tags(int star)
    {
        DevStore store;
        store.Open((test::Server().DataFolder() + "/devserver.sqlite").toStdString());
        return store.StarTags(star);
    }

    // Chooses a star and waits until its tags are shown.
    void Choose(StudentFeedbackWidget& form, int index)
    {
        form.Star(index)->click();
        const std::vector<StarTagRow> tags = Tags(index + 1);
        // A failed wait returns from Choose only, and the calling test goes on. A level without
        // tags would end the wait at once, as there is nothing to compare.
        ASSERT_TRUE(WaitUntil([&] {
            for (size_t i = 0; i < tags.size(); ++i) {
                if (form.GetTagText(static_cast<int>(i)).toStdString() != tags[i].content)
                    return false;
            }
            return true;
        }));
        // Leaves time for replies still under way, so that they do not arrive while the test is
        // ticking boxes.
        test::Settle();
    }
};

TEST_F(RatingTest, ThirdStarLightsThreeAndShowsItsTags)
{
    LogIn(kRoleStudent);
    StudentFeedbackWidget form(QString::fromStdString(kEnded), QStringLiteral("王老师"));
    form.show();
    EXPECT_FALSE(form.GetCommitButton()->isEnabled());
    EXPECT_FALSE(form.TagBox(0)->isVisible());
    Choose(form, 2);
    EXPECT_EQ(form.GetStarIndex(), 2);
    // Lighting is cumulative: choosing index 2 presses stars 0, 1 and 2 and leaves 3 and 4 dark.
    for (int i = 0; i < StudentFeedbackWidget::kStars; ++i)
        EXPECT_EQ(form.Star(i)->GetButtonState() == ImageToolButton::Pressed, i <= 2) << i;
    for (int i = 0; i < StudentFeedbackWidget::kBoxes; ++i)
        EXPECT_TRUE(form.TagBox(i)->isVisible()) << i;
    EXPECT_TRUE(form.GetCommitButton()->isEnabled());
    const std::vector<StarTagRow> tags = Tags(3);
    // Stops the test here if the sizes differ, because the loop below indexes the tags by box
    // number.
    ASSERT_EQ(tags.size(), static_cast<size_t>(StudentFeedbackWidget::kBoxes));
    for (int i = 0; i < StudentFeedbackWidget::kBoxes; ++i)
        EXPECT_EQ(form.GetTagText(i).toStdString(), tags[static_cast<size_t>(i)].content) << i;
    // An index without a tag gives an empty string.
    EXPECT_EQ(form.GetTagText(6), QString());
}

TEST_F(RatingTest, RatingSendsItsKeysInOrderAndCloses)
{
    LogIn(kRoleStudent);
    const std::size_t before = Submissions("student_comment").size();
    StudentFeedbackWidget form(QString::fromStdString(kEnded), QStringLiteral("王老师"));
    form.show();
    Choose(form, 2);
    // Skips box 1, so the uuids sent must be picked by box and not simply taken from the front of
    // the list.
    form.TagBox(0)->setChecked(true);
    form.TagBox(2)->setChecked(true);
    form.GetCommentEdit()->setPlainText(QStringLiteral("讲得清楚"));
    form.GetCommitButton()->click();
    form.GetCommitButton()->click();  // while the first one runs
    ASSERT_TRUE(WaitForBox(kSent));
    EXPECT_FALSE(form.isVisible());
    // Lets a second submission arrive, if the second press caused one, before the bodies are
    // counted.
    test::Settle();

    const std::vector<StarTagRow> tags = Tags(3);
    const std::vector<std::string> bodies = Submissions("student_comment");
    ASSERT_EQ(bodies.size(), before + 1);
    // The star is sent as a string counted from 1, so index 2 becomes "3". The uuids of the ticked
    // boxes are joined by a comma in box order.
    EXPECT_EQ(bodies.back(), R"({"courseUuid":")" + kEnded + R"(","remark":"讲得清楚","token":")" +
                                 GetLoginUserRecord()->token + R"(","star":"3","classAppraiseStarUuids":")" +
                                 tags[0].uuid + "," + tags[2].uuid + R"("})");
}

// Every level offers a tag for each box, none the same, worse tags for fewer
// stars; whichever box is chosen, the rating is accepted.
TEST_F(RatingTest, EveryLevelOffersATagForEachBoxAndAnyChoiceIsAccepted)
{
    // Collects the texts level by level with kBoxes for each, so the first kBoxes entries belong
    // to one star and those from 4 * kBoxes on belong to five stars.
    QStringList seen;
    for (int index = 0; index < StudentFeedbackWidget::kStars; ++index) {
        SCOPED_TRACE(index + 1);
        const std::vector<StarTagRow> tags = Tags(index + 1);
        EXPECT_EQ(tags.size(), static_cast<size_t>(StudentFeedbackWidget::kBoxes));
        for (const StarTagRow& tag : tags) {
            const QString text = QString::fromStdString(tag.content);
            EXPECT_FALSE(seen.contains(text)) << tag.content;
            seen << text;
        }
    }
    EXPECT_TRUE(seen.mid(0, StudentFeedbackWidget::kBoxes).contains(QStringLiteral("迟到早退")));
    EXPECT_TRUE(seen.mid(4 * StudentFeedbackWidget::kBoxes).contains(QStringLiteral("讲解生动")));

    LogIn(kRoleStudent);
    for (const int box : {1, StudentFeedbackWidget::kBoxes - 1}) {
        SCOPED_TRACE(box);
        // Without this the second round would find kSent from the first one and not wait for its
        // own reply.
        boxes_.clear();
        const std::size_t before = Submissions("student_comment").size();
        StudentFeedbackWidget form(QString::fromStdString(kEnded), QString());
        form.show();
        Choose(form, 4);
        // This text blames the teacher and must not be offered with five stars.
        for (int i = 0; i < StudentFeedbackWidget::kBoxes; ++i)
            EXPECT_NE(form.GetTagText(i), QStringLiteral("教学态度恶劣/敷衍")) << i;
        form.TagBox(box)->setChecked(true);
        form.GetCommitButton()->click();
        ASSERT_TRUE(WaitForBox(kSent)) << boxes_.join(" | ").toStdString();
        const std::vector<std::string> bodies = Submissions("student_comment");
        ASSERT_EQ(bodies.size(), before + 1);
        // The searched text includes both quotes around the value, so it matches only if exactly
        // this one uuid was sent.
        EXPECT_NE(bodies.back().find(std::string(R"("classAppraiseStarUuids":")") +
                                     Tags(5)[static_cast<size_t>(box)].uuid + R"(")"),
                  std::string::npos)
            << bodies.back();
    }
}

// Another backend may offer a level fewer tags than there are boxes: a box
// beyond them stands for no tag and sends nothing.
TEST_F(RatingTest, BoxesWithoutATagOfTheLevelSendNothing)
{
    LogIn(kRoleStudent);
    const std::size_t before = Submissions("student_comment").size();
    StudentFeedbackWidget form(QString::fromStdString(kEnded), QString());
    form.show();
    Choose(form, 4);
    const std::vector<StarTagRow> seeded = Tags(5);
    // The loop below reads the first four rows, so fewer must end the test here.
    ASSERT_GE(seeded.size(), 4u);
    StarCommentResponse four;
    // Must name the level now chosen, index 4 plus 1, because the form does not show tags that
    // answer for another level.
    four.star = "5";
    for (size_t i = 0; i < 4; ++i)
        four.data.push_back({seeded[i].uuid, seeded[i].content});
    // Hands the reply to the form directly, in place of one from the backend, and so leaves box 4
    // without a tag.
    form.OnReqStarCommentRet(four);
    form.TagBox(4)->setChecked(true);
    form.GetCommitButton()->click();
    // Box 4 is ticked but has no tag, so the form treats the choice as empty. The box opens during
    // the click, and no wait is needed.
    EXPECT_EQ(boxes_, QStringList{QStringLiteral("请选择标签")});

    // Box 4 stays ticked beside box 3, yet only the uuid of the fourth tag may appear in the body.
    form.TagBox(3)->setChecked(true);
    form.GetCommitButton()->click();
    ASSERT_TRUE(WaitForBox(kSent));
    const std::vector<std::string> bodies = Submissions("student_comment");
    ASSERT_EQ(bodies.size(), before + 1);
    EXPECT_NE(bodies.back().find(std::string(R"("classAppraiseStarUuids":")") + seeded[3].uuid + R"(")"),
              std::string::npos)
        << bodies.back();
}

TEST_F(RatingTest, ALevelChangeUnchecksBoxesWhoseTagChanged)
{
    LogIn(kRoleStudent);
    StudentFeedbackWidget form(QString::fromStdString(kEnded), QString());
    form.show();
    Choose(form, 4);
    form.TagBox(0)->setChecked(true);
    // Goes from five stars to two, which puts another tag on box 0. Keeping the tick would send a
    // tag the student never chose.
    Choose(form, 1);
    EXPECT_FALSE(form.TagBox(0)->isChecked());
    // Stars 2 to 4 must go dark again when a lower level is chosen.
    for (int i = 0; i < StudentFeedbackWidget::kStars; ++i)
        EXPECT_EQ(form.Star(i)->GetButtonState() == ImageToolButton::Pressed, i <= 1) << i;
    // The commit confirms that the tick is really gone: it asks for a tag instead of sending one.
    form.GetCommitButton()->click();
    EXPECT_EQ(boxes_, QStringList{QStringLiteral("请选择标签")});
}

// Tags come for the level they were asked for: an answer for a level
// chosen before, however late it comes, is not shown for the level now
// chosen.
TEST_F(RatingTest, TagRepliesAreMatchedToTheirLevel)
{
    LogIn(kRoleStudent);
    StudentFeedbackWidget form(QString::fromStdString(kEnded), QString());
    form.show();
    form.Star(1)->click();
    form.Star(4)->click();
    // The level-2 answer arrives last, after the level-5 one was asked.
    StarCommentResponse late;
    // The reply says itself which level it answers: "2" belongs to star index 1, while index 4 is
    // now chosen.
    late.star = "2";
    late.data = {{"c0000000-0000-4000-8000-000000000001", "过期的标签"}};
    form.OnReqStarCommentRet(late);
    // Checked before Choose waits, because the real level-5 tags would overwrite a text shown by
    // mistake and hide it.
    EXPECT_NE(form.GetTagText(0), QStringLiteral("过期的标签"));
    Choose(form, 4);
    test::Settle();
    const std::vector<StarTagRow> tags = Tags(5);
    for (size_t i = 0; i < tags.size(); ++i)
        EXPECT_EQ(form.GetTagText(static_cast<int>(i)).toStdString(), tags[i].content) << i;
}

TEST_F(RatingTest, CommitNeedsAStarAndShowsTheBackendsRefusal)
{
    LogIn(kRoleTeacher);  // only a student of the lesson may rate it
    StudentFeedbackWidget form(QString::fromStdString(kEnded), QString());
    form.show();
    // Without a star the button is disabled, so the slot is called directly to reach the message.
    form.OnCommitButton();
    EXPECT_EQ(boxes_, QStringList{QStringLiteral("请选择评价等级")});
    Choose(form, 0);
    form.TagBox(1)->setChecked(true);
    form.GetCommitButton()->click();
    // The wording of the refusal comes from elsewhere, so the test waits for a second box and then
    // checks only that it is neither empty nor the success text.
    ASSERT_TRUE(WaitUntil([&] { return boxes_.size() == 2; }));
    EXPECT_NE(boxes_.last(), kSent);
    EXPECT_FALSE(boxes_.last().isEmpty());
    EXPECT_TRUE(form.isVisible());
    // The choice stays as it was, so the student can try again without filling in the form anew.
    EXPECT_TRUE(form.TagBox(1)->isChecked());
}

TEST_F(RatingTest, CommentIsCutAt140UnitsWithoutSplittingACharacter)
{
    StudentFeedbackWidget form(QString::fromStdString(kEnded), QString());
    // This counter shows the units used, whereas CounterText in the opinion form shows those still
    // free.
    EXPECT_EQ(form.GetCounterLabel()->text(), "0/140");
    form.GetCommentEdit()->setPlainText(QString(200, QChar(0x8bfe)));
    EXPECT_EQ(form.GetCommentEdit()->toPlainText(), QString(140, QChar(0x8bfe)));
    EXPECT_EQ(form.GetCounterLabel()->text(), "140/140");
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    // 139 letters and a pair make 141 units. Cutting at 140 would leave half a pair, so the whole
    // character goes and the counter stops at 139.
    form.GetCommentEdit()->setPlainText(QString(139, 'a') + face);
    EXPECT_EQ(form.GetCommentEdit()->toPlainText(), QString(139, 'a'));
    EXPECT_EQ(form.GetCounterLabel()->text(), "139/140");
}

// ---- Replies that are no reply ----

// Points the process's endpoint table at another server while it lives,
// every key at base + "/api/" + key, and back at the program folder's
// configuration afterwards.
class EndpointsAt {
public:
    explicit EndpointsAt(const QString& base)
    {
        // Writes a real configuration file and loads it through the ordinary source class, so the
        // table is built the same way as from an installed file.
        libconfig::Config config;
        libconfig::Setting& application = config.getRoot().add("application", libconfig::Setting::TypeGroup);
        libconfig::Setting& api = application.add("api", libconfig::Setting::TypeGroup);
        // Covers every key the table knows, so no request is left pointing at the regular test
        // backend.
        for (std::size_t k = 0; k < kUrlKeyCount; ++k)
            api.add(UrlKeyName(k), libconfig::Setting::TypeString) =
                (base + "/api/" + UrlKeyName(k)).toStdString();
        application.add("encrypt", libconfig::Setting::TypeGroup)
            .add("isencrypt", libconfig::Setting::TypeInt) = 0;
        const QString path = test::TestEnvironment::MakeFolder("hostile-endpoints") + "/mirolan.cfg";
        // The file must exist before the source below is created from its path.
        config.writeFile(path.toStdString().c_str());
        // The new table is assigned into the existing singleton, so code that already holds the
        // pointer sees it too.
        UrlConfigFromLibConfig source(path.toStdString());
        *UrlConfigurator::GetInstance() = UrlConfigurator(source);
    }
    ~EndpointsAt()
    {
        // Lets requests under way finish before the table changes back underneath them.
        test::Settle();
        UrlConfigFromLibConfig installed;
        *UrlConfigurator::GetInstance() = UrlConfigurator(installed);
    }
    // With a copy, whichever object ended first would restore the table while the other still
    // relied on it.
    EndpointsAt(const EndpointsAt&) = delete;
    EndpointsAt& operator=(const EndpointsAt&) = delete;
};

// A server that takes each request, keeps it waiting, then hangs up (also
// on the network client's own second attempt).
class HangingUp {
public:
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(tcp_.Port()); }
    // Closes the connections once a new request has waited a while.
    void HangUpOnNewRequests()
    {
        const int received = tcp_.Received().size();
        if (received == received_)
            return;
        // Blocks this thread on purpose, so the client really waits before the connection closes.
        QThread::msleep(300);
        // Stores the number read before the pause, so a request counted only after it is still new
        // at the next call.
        received_ = received;
        tcp_.CloseClients();
    }

private:
    test::TcpStub tcp_;
    // Number of requests seen at the last hang-up.
    int received_ = 0;
};

TEST_F(RatingTest, EveryFormShowsItsFailureForRepliesThatAreNoReplyAndStaysUsable)
{
    struct Reply {
        const char* name;
        int status;
        QByteArray body;
        bool hang_up;
    };
    // The first four answer with a body that is not the JSON object a form expects, three of them
    // under status 200, so the status alone does not reveal the failure. The last one never
    // answers, and its status and body play no part.
    const Reply replies[] = {
        {"JSON array", 200, "[1,2,3]", false},
        {"HTML of a proxy", 200, "<html><body>Proxy sign-in</body></html>", false},
        {"empty body", 200, "", false},
        {"server error", 500, "<html><body>Internal Server Error</body></html>", false},
        {"slow, then closed", 0, "", true},
    };
    const QString request_error = QStringLiteral("request error");
    for (const Reply& reply : replies) {
        SCOPED_TRACE(reply.name);
        test::HttpStub http;
        HttpReply answer;
        answer.status = reply.status;
        answer.body = reply.body;
        http.SetDefault(answer);
        HangingUp hanging;
        const QString base = reply.hang_up ? hanging.Base() : http.Url("");
        // Each form twice: the failure, then a second try that is sent too.
        auto commit_twice = [&](QPushButton* commit, const QString& failure, QWidget& form) {
            for (int attempt = 0; attempt < 2; ++attempt) {
                SCOPED_TRACE(attempt);
                // Leaves only the box of this attempt in the list, so the comparison below also
                // fails if two boxes open for one press.
                boxes_.clear();
                commit->click();
                ASSERT_TRUE(WaitUntil(
                    [&] {
                        // The hang-up is driven from inside the wait, because this thread is the
                        // one that waits for the box.
                        if (reply.hang_up)
                            hanging.HangUpOnNewRequests();
                        return !boxes_.isEmpty();
                    },
                    20000));
                EXPECT_EQ(boxes_, QStringList{failure});
                EXPECT_TRUE(form.isVisible());
                // The button must be enabled again, or the second attempt would send nothing.
                EXPECT_TRUE(commit->isEnabled());
            }
        };

        // Logging in needs the regular backend, so it happens before any endpoint is redirected.
        LogIn(kRoleStudent);
        {
            FeedbackWidget form(nullptr, 140);
            form.show();
            form.GetTextEdit()->setPlainText(QStringLiteral("打不开课件"));
            // Declared after the form and therefore destroyed before it, so the table is restored
            // while the form still exists.
            EndpointsAt hostile(base);
            commit_twice(form.GetCommitButton(), kFailed, form);
            EXPECT_EQ(form.GetTextEdit()->toPlainText(), QStringLiteral("打不开课件"));
        }
        {
            StudentFeedbackWidget form(QString::fromStdString(kEnded), QStringLiteral("王老师"));
            form.show();
            // The tags must come from the regular backend, so the star is chosen before the
            // endpoints are redirected.
            Choose(form, 2);
            form.TagBox(0)->setChecked(true);
            EndpointsAt hostile(base);
            commit_twice(form.GetCommitButton(), request_error, form);
            EXPECT_TRUE(form.TagBox(0)->isChecked());
        }
        // The teacher's form needs another role. By now the rating form's block has ended and the
        // regular endpoints are back.
        LogIn(kRoleTeacher);
        {
            TeacherFeedbackWidget form(QString::fromStdString(kEnded), QString());
            form.show();
            form.GetTextEdit()->setPlainText(QStringLiteral("评语"));
            EndpointsAt hostile(base);
            commit_twice(form.GetCommitButton(), kFailed, form);
            EXPECT_EQ(form.GetTextEdit()->toPlainText(), QStringLiteral("评语"));
        }
        if (!reply.hang_up) {
            // Three forms with two attempts each give 6 requests. The hang-up case is left out,
            // because it does not use this server and the network client may repeat a request on
            // its own.
            EXPECT_EQ(http.Requests().size(), 6);
        }
    }
}

}  // namespace
}  // namespace velqo
