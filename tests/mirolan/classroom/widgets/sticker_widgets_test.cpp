/*
 * Clicks and synthetic enter and leave events drive the sticker widgets here, and the tests read
 * back which buttons are checked, which page shows and where the panel stands. The pieces build on
 * each other: a row makes buttons from a list of picture paths, three page types fill such a row
 * from their own folders, a panel stacks the pages behind tabs, and two host widgets pop that
 * panel up over a picture or video surface. Rows that need real pictures get them written to a
 * test folder first. Panels are watched through a QPointer declared outside the host's scope, so
 * that their destruction can be seen.
 */
#include "libuiparts/image_tool_button.h"
#include "mirolan/classroom/widgets/beauty_video_widget.h"
#include "mirolan/classroom/widgets/sticker_toolbar_widget.h"
#include "mirolan/classroom/widgets/video_sticker_testing_widget.h"
#include "mirolan/classroom/widgets/video_sticker_widget.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <string>
#include <vector>

namespace velqo {
namespace {

// Pictures of one plain colour each, so a button's icon shows which it got.
std::vector<QString> ColourPictures(const QString& folder, const std::vector<QColor>& colours)
{
    // Paths come back in the order of the colours, so picture i is "p<i>.png" and belongs to
    // colours[i]. The folder has to exist already, because QImage::save creates no directories. A
    // second call with the same folder writes the same names again and returns equal paths.
    std::vector<QString> paths;
    for (size_t i = 0; i < colours.size(); ++i) {
        QImage image(30, 30, QImage::Format_ARGB32);
        image.fill(colours[i]);
        paths.push_back(folder + QString("/p%1.png").arg(i));
        image.save(paths.back());
    }
    return paths;
}

// One pixel at the centre stands for the whole icon, since each picture is filled with a single
// colour. Keep the 30 and 15 here in step with the 30 by 30 images written by ColourPictures.
QColor IconColour(QToolButton* button)
{
    return button->icon().pixmap(30, 30).toImage().pixelColor(15, 15);
}

// "1" for a checked button, "0" for one that is off, item buttons only.
std::string States(const StickerToolbarWidget& row)
{
    // The character at position i belongs to item i, so "0100" means that the second picture is on
    // and the other three are off.
    std::string states;
    for (QToolButton* button : row.GetItemButtons())
        states += button->isChecked() ? '1' : '0';
    return states;
}

TEST(StickerToolbar, ShowsTheCloseButtonThenOneCheckableButtonPerPicture)
{
    const QString folder = test::TestEnvironment::MakeFolder("sticker_row");
    const std::vector<QColor> colours = {Qt::red, Qt::green, Qt::blue};
    StickerToolbarWidget row;
    row.InitButtons(ColourPictures(folder, colours));
    row.InitButtons(ColourPictures(folder, colours));  // a second call adds nothing

    // The cast doubles as a check of the layout type; the alignment and margins below are read
    // through it, hence the ASSERT.
    auto* layout = qobject_cast<QHBoxLayout*>(row.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->alignment(), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(layout->contentsMargins(), QMargins(2, 2, 0, 0));
    // Four entries are the close button plus three pictures. Had the second InitButtons call added
    // its pictures again, there would be at least seven. It is an ASSERT because itemAt is
    // dereferenced for positions 0 to 3 below.
    ASSERT_EQ(layout->count(), 4);
    EXPECT_EQ(layout->itemAt(0)->widget(), row.GetCloseButton());
    ASSERT_EQ(row.GetItemButtons().size(), 3u);
    std::vector<QToolButton*> all = {row.GetCloseButton()};
    for (size_t i = 0; i < 3; ++i) {
        QToolButton* button = row.GetItemButtons()[i];
        // The close button takes layout position 0, which shifts item i to position i + 1: the red
        // picture, item 0, sits at 1.
        EXPECT_EQ(layout->itemAt(int(i) + 1)->widget(), button);
        EXPECT_EQ(IconColour(button), colours[i]) << i;
        EXPECT_TRUE(button->styleSheet().contains("QToolButton:pressed, QToolButton:checked"));
        all.push_back(button);
    }
    for (QToolButton* button : all) {
        EXPECT_TRUE(button->isCheckable());
        EXPECT_FALSE(button->isChecked());
        EXPECT_EQ(button->size(), QSize(32, 32));
        EXPECT_EQ(button->iconSize(), QSize(30, 30));
        EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    }
}

// The six clicks run on one and the same row, so each line of the table gives the state left by
// all the clicks up to it and the lines can't be reordered freely. An emitted value of -1 means
// that the click must not send SigButtonClicked.
TEST(StickerToolbar, AtMostOneItemIsOnAndTheCloseButtonKeepsItsOwnState)
{
    const QString folder = test::TestEnvironment::MakeFolder("sticker_exclusive");
    StickerToolbarWidget row;
    row.InitButtons(ColourPictures(folder, {Qt::red, Qt::green, Qt::blue, Qt::gray}));
    row.show();
    QSignalSpy clicked(&row, &StickerToolbarWidget::SigButtonClicked);
    const auto& items = row.GetItemButtons();

    const struct {
        QToolButton* button;
        const char* states;
        int emitted;
        bool close_on;
    } steps[] = {
        {items[1], "0100", 1, false},
        {items[3], "0001", 3, false},
        {row.GetCloseButton(), "0001", -1, true},
        {items[0], "1000", 0, true},
        {items[0], "1000", 0, true},  // clicking the chosen one again keeps it
        {row.GetCloseButton(), "1000", -1, false},
    };
    // Counts the item clicks so far. Of the six steps four hit an item (1, 3, 0 and 0 again), so
    // it ends at 4, and clicking the item that is already on counts as well.
    int expected_signals = 0;
    for (const auto& step : steps) {
        QTest::mouseClick(step.button, Qt::LeftButton);
        EXPECT_EQ(States(row), step.states);
        EXPECT_EQ(row.GetCloseButton()->isChecked(), step.close_on);
        if (step.emitted >= 0) {
            ++expected_signals;
            // The count is asserted before last() is read, which would be invalid on a spy that
            // has recorded nothing.
            ASSERT_EQ(clicked.count(), expected_signals);
            EXPECT_EQ(clicked.last().at(0).toInt(), step.emitted);
        }
        // Repeated outside the branch for the sake of the close button: after its click the count
        // must still be what the item clicks made it.
        EXPECT_EQ(clicked.count(), expected_signals);
    }
}

TEST(StickerToolbar, AnEmptyPictureListShowsOnlyTheCloseButton)
{
    // Calling InitButtons with nothing still builds the layout. That differs from a row on which
    // it was not called, whose layout() is null, as the page test below relies on.
    StickerToolbarWidget row;
    row.InitButtons({});
    EXPECT_TRUE(row.GetItemButtons().empty());
    ASSERT_EQ(row.layout()->count(), 1);
    EXPECT_EQ(row.layout()->itemAt(0)->widget(), row.GetCloseButton());
}

TEST(StickerPages, EachPageTakesItsPicturesFromItsOwnFolder)
{
    // The plain row answers with the common parent folder; each page is then expected to append
    // its own part, so the gesture page gives ".../VideoSticker/gesture".
    const QString stickers = StickerToolbarWidget().GetSkinsDirPath();
    EXPECT_TRUE(stickers.endsWith("/skins/default/VideoSticker"));
    StickerWidget sticker;
    GestureWidget gesture;
    FaceWidget face;
    // The pictures are compared as ordered lists, so their order here is the order of the buttons.
    // A new, renamed or moved picture in a page needs the same change in this table.
    const struct {
        StickerToolbarWidget* page;
        const char* folder;
        std::vector<const char*> pictures;
    } pages[] = {
        {&sticker,
         "/sticker",
         {"item0204", "bgseg", "fu_zh_duzui", "yazui", "lorvenka", "houzi", "mood", "gradient", "yuguan"}},
        {&gesture,
         "/gesture",
         {"fu_lm_koreaheart", "fu_zh_hezxiong", "fu_ztt_live520", "ssd_thread_cute", "ssd_thread_six",
          "ssd_thread_thumb"}},
        {&face, "/face", {"default", "goddess", "internet_celebrity", "natural"}},
    };
    for (const auto& p : pages) {
        EXPECT_EQ(p.page->layout(), nullptr);  // nothing before InitializeWindow
        EXPECT_TRUE(p.page->InitializeWindow());
        EXPECT_EQ(p.page->GetSkinsDirPath(), stickers + p.folder);
        std::vector<QString> expected;
        for (const char* name : p.pictures)
            expected.push_back(stickers + p.folder + "/" + name + ".png");
        // Full paths are compared: the first one of the gesture page ends in
        // "/VideoSticker/gesture/fu_lm_koreaheart.png".
        EXPECT_EQ(p.page->GetItemPictures(), expected) << p.folder;
        EXPECT_EQ(p.page->GetItemButtons().size(), expected.size());
    }
}

TEST(StickerPanel, OpensOnTheStickerTabAndTurnsPagesWithItsTabs)
{
    VideoStickerWidget panel;
    // The pages don't exist until InitializeWindow has run, so GetPages gives null before it and
    // can be used after it.
    EXPECT_EQ(panel.GetPages(), nullptr);
    EXPECT_TRUE(panel.InitializeWindow());
    EXPECT_TRUE(panel.isWindow());
    EXPECT_TRUE(panel.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(panel.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(panel.size(), QSize(200, 62));

    QStackedWidget* pages = panel.GetPages();
    ASSERT_EQ(pages->count(), 3);
    // The casts pin which page type sits at which index. Tab i turns to page i, so swapping two
    // pages without swapping their tabs would break the clicks below.
    EXPECT_NE(qobject_cast<StickerWidget*>(pages->widget(0)), nullptr);
    EXPECT_NE(qobject_cast<GestureWidget*>(pages->widget(1)), nullptr);
    EXPECT_NE(qobject_cast<FaceWidget*>(pages->widget(2)), nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(static_cast<StickerToolbarWidget*>(pages->widget(i))->GetItemButtons().empty());
    ASSERT_EQ(panel.GetTabButtons().size(), 3u);

    // Turns the three tabs into one string, tab 0 first. Any state other than pressed or normal
    // becomes '?', so that it fails the comparison instead of passing for one of the two.
    auto tab_states = [&] {
        std::string states;
        for (StarRatingButton* tab : panel.GetTabButtons())
            states += tab->GetButtonState() == ImageToolButton::Pressed  ? 'P'
                      : tab->GetButtonState() == ImageToolButton::Normal ? 'N'
                                                                         : '?';
        return states;
    };
    EXPECT_EQ(tab_states(), "PNN");
    EXPECT_EQ(pages->currentIndex(), 0);

    panel.show();
    // Tab 2 goes before tab 1, so that the pages turn both forwards and backwards. Each click must
    // also release the tab pressed before it, or the string would hold two P's.
    QTest::mouseClick(panel.GetTabButtons()[2], Qt::LeftButton);
    EXPECT_EQ(tab_states(), "NNP");
    EXPECT_EQ(pages->currentIndex(), 2);
    QTest::mouseClick(panel.GetTabButtons()[1], Qt::LeftButton);
    EXPECT_EQ(tab_states(), "NPN");
    EXPECT_EQ(pages->currentIndex(), 1);

    // A chosen item changes nothing but the buttons of its page.
    auto* face = static_cast<StickerToolbarWidget*>(pages->widget(2));
    // Page 1 is showing at this point while the clicked button belongs to page 2. The button must
    // become checked and the stack must still stay at page 1.
    QTest::mouseClick(face->GetItemButtons()[1], Qt::LeftButton);
    EXPECT_TRUE(face->GetItemButtons()[1]->isChecked());
    EXPECT_EQ(pages->currentIndex(), 1);
}

TEST(BeautyVideo, ThePanelPopsUpAlongTheBottomEdgeAndHidesAfterTheDelay)
{
    // Declared outside the inner scope so that it outlives the video widget; a QPointer turns null
    // when its object is destroyed, which the last line reads.
    QPointer<VideoStickerWidget> panel;
    {
        BeautyVideoWidget video;
        // Shortens the delay to 30 ms, as the default of 2000 would make the wait further down a
        // long one.
        video.SetHideDelay(30);
        video.setGeometry(100, 100, 400, 300);
        video.show();
        panel = video.GetStickerPanel();
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->isWindow());
        EXPECT_EQ(panel->width(), 326);
        EXPECT_EQ(panel->height(), 62);
        EXPECT_FALSE(panel->isVisible());

        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&video, &enter);
        EXPECT_TRUE(panel->isVisible());
        // The panel's top is 300 - 62 = 238 rows below the top of the video, and its left edge is
        // the video's. The next line states the same from below: 238 + 62 = 300, so the two bottom
        // edges meet.
        EXPECT_EQ(panel->pos(), video.mapToGlobal(QPoint(0, 300 - 62)));
        EXPECT_EQ(panel->mapToGlobal(QPoint(0, panel->height())), video.mapToGlobal(QPoint(0, 300)));
        EXPECT_FALSE(video.GetHideTimer()->isActive());

        // Leaving starts the timer and nothing more; the panel has to be still visible straight
        // after the event.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&video, &leave);
        EXPECT_TRUE(video.GetHideTimer()->isActive());
        EXPECT_EQ(video.GetHideTimer()->interval(), 30);
        EXPECT_TRUE(panel->isVisible());
        // Back in before the delay is over: the panel still goes.
        QApplication::sendEvent(&video, &enter);
        EXPECT_TRUE(video.GetHideTimer()->isActive());
        EXPECT_TRUE(test::WaitUntil([&] { return !panel->isVisible(); }, 2000));
        // The timer is idle once it has fired, so one leave leads to one hide and not to a
        // repeated one.
        EXPECT_FALSE(video.GetHideTimer()->isActive());
    }
    // The panel is a window of its own and goes with its video surface.
    EXPECT_TRUE(panel.isNull());
}

TEST(BeautyVideo, TheProductDelayIsTwoSeconds)
{
    BeautyVideoWidget video;
    // The interval is read after a leave event, the one that starts the timer. No SetHideDelay
    // call comes before it, so this is the default.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&video, &leave);
    EXPECT_EQ(video.GetHideTimer()->interval(), 2000);
}

// Unlike the video widget above, this window shows its panel from construction on, and a leave
// hides it at once with no timer to wait for.
TEST(StickerTestingWindow, ShowsItsPictureAndPopsThePanelNearItsBottom)
{
    const QString folder = test::TestEnvironment::MakeFolder("sticker_testing");
    const QString picture = ColourPictures(folder, {QColor(10, 120, 200)}).front();
    QPointer<VideoStickerWidget> panel;
    {
        VideoStickerTestingWidget window(nullptr, picture);
        panel = window.GetStickerPanel();
        EXPECT_EQ(window.size(), QSize(800, 500));
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->width(), 800);
        // grab() renders the widget without it being on screen, so the picture can be checked
        // before show(). The pixel is the centre of the 800 by 500 window.
        const QImage shot = window.grab().toImage();
        EXPECT_EQ(shot.pixelColor(400, 250), QColor(10, 120, 200));

        window.move(50, 60);
        window.show();
        // The window has moved since the panel first popped up, and hiding the panel here makes
        // the enter event do the work: it has to show it again and place it anew.
        panel->hide();
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&window, &enter);
        EXPECT_TRUE(panel->isVisible());
        // With the window at (50, 60) the panel stands 8 to the right and 470 down: 50 + 8 = 58
        // and 60 + 470 = 530, which is 30 above the bottom of the 500 high window.
        EXPECT_EQ(panel->pos(), QPoint(58, 530));

        // Leaving onto the panel keeps it; leaving elsewhere hides it.
        QEvent leave(QEvent::Leave);
        QCursor::setPos(panel->frameGeometry().center());
        // Some platforms ignore QCursor::setPos. The panel can be expected to stay only if the
        // cursor really landed on it, so the check is skipped otherwise.
        if (QCursor::pos() == panel->frameGeometry().center()) {
            QApplication::sendEvent(&window, &leave);
            EXPECT_TRUE(panel->isVisible());
        }
        // Fifty pixels past the bottom right corner in both directions is clear of the panel, so
        // this leave counts as going elsewhere.
        QCursor::setPos(panel->frameGeometry().bottomRight() + QPoint(50, 50));
        QApplication::sendEvent(&window, &leave);
        EXPECT_FALSE(panel->isVisible());
    }
    EXPECT_TRUE(panel.isNull());
}

TEST(StickerTestingWindow, AMissingPictureDrawsNothing)
{
    VideoStickerTestingWidget window(nullptr, "/nonexistent/0.jpg");
    const QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // With nothing painted over it, the centre pixel keeps the window colour of the widget's own
    // palette.
    EXPECT_EQ(shot.pixelColor(400, 250), window.palette().window().color());
}

}  // namespace
}  // namespace velqo
