/*
 * Exercises a tool box of page thumbnails together with the model behind it, in which a
 * ToolBoxManager lists sections and a section lists its thumbnails. Thumbnails are reached by
 * section and index, while clicks and OnTurnPage use one running position over the sections.
 * Several tests follow that position through removals and additions. The others check selection,
 * ownership and painting: the thumbnails go with the preview's widgets, whereas copies of the
 * model merely refer to them.
 */
#include "libuiparts/thumbnail_item.h"
#include "libuiparts/thumbnail_preview.h"
#include "libuiparts/thumbnail_section.h"
#include "tests/libuiparts/test_pictures.h"

#include <QLayout>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velqo {
namespace {

using test::PressAt;
using test::Snapshot;

const QColor kSelected(94, 133, 200);

QPixmap Page(QColor colour = Qt::darkGreen)
{
    // 120 x 75 is also the icon size that the tests expect of a thumbnail.
    QPixmap page(120, 75);
    page.fill(colour);
    return page;
}

// Sections "A" (three pages) and "B" (two pages).
struct TwoSections {
    ThumbnailPreview preview;
    TwoSections()
    {
        // Sections come first because AddSlide addresses them by index, and an index without a
        // section is ignored.
        preview.AddSection("A", "a");
        preview.AddSection("B", "b");
        for (int i = 0; i < 3; ++i)
            preview.AddSlide(0, Page());
        for (int i = 0; i < 2; ++i)
            preview.AddSlide(1, Page());
    }
    ThumbnailItem* At(int section, int index)
    {
        // Both lookups return null for an index out of range, so callers must name a section and a
        // thumbnail that exist.
        return preview.GetToolBoxManager()->GetAt(section)->GetAt(index);
    }
    // Listed in running order: A's pages hold positions 0 to 2 and B's hold 3 and 4.
    std::vector<ThumbnailItem*> All() { return {At(0, 0), At(0, 1), At(0, 2), At(1, 0), At(1, 1)}; }
    std::vector<bool> Selection()
    {
        // A thumbnail counts as selected when its press latch is set; the result follows the order
        // of All().
        std::vector<bool> selected;
        for (ThumbnailItem* item : All())
            selected.push_back(item->getMousePress());
        return selected;
    }
};

TEST(ThumbnailPreview, NumbersPerSectionWhileClicksMapOverAllSections)
{
    ThumbnailPreview preview;
    EXPECT_EQ(preview.AddSection("A", "a"), 0);
    EXPECT_EQ(preview.AddSection("B", "b"), 1);
    EXPECT_EQ(preview.itemText(1), "B");
    EXPECT_EQ(preview.font().family(), "Microsoft Yahei");
    EXPECT_EQ(preview.font().pointSize(), 11);
    for (int i = 0; i < 3; ++i)
        preview.AddSlide(0, Page());
    preview.AddSlide(1, Page());

    ToolBoxManager* sections = preview.GetToolBoxManager();
    ASSERT_EQ(sections->GetSectionSize(), 2);
    EXPECT_EQ(sections->GetAt(1)->GetName(), "B");
    EXPECT_EQ(sections->GetAt(1)->GetSectionId(), "b");
    Section* first = sections->GetAt(0);
    ASSERT_EQ(first->GetSlideSize(), 3);
    for (int i = 0; i < 3; ++i) {
        // The number shown starts at 1 and restarts in each section, unlike the running position,
        // which starts at 0.
        EXPECT_EQ(first->GetAt(i)->GetNumber(), i + 1);
        EXPECT_EQ(first->GetAt(i)->GetSection(), first);
        // Being a child of the section's page makes Qt's parent chain responsible for destroying
        // the thumbnail.
        EXPECT_EQ(first->GetAt(i)->parentWidget(), preview.widget(0));
    }
    ThumbnailItem* second_first = sections->GetAt(1)->GetAt(0);
    EXPECT_EQ(second_first->GetNumber(), 1);
    // Ten pixels higher than the 120 x 75 picture.
    EXPECT_EQ(second_first->size(), QSize(120, 85));
    EXPECT_EQ(second_first->iconSize(), QSize(120, 75));

    // The click mapping runs on over the sections: 3 is B's first page.
    QSignalSpy turns(&preview, &ThumbnailPreview::SigTurnPage);
    // A's three pages take positions 0 to 2, so 3 lands on the first page of B.
    preview.OnTurnPage(3);
    ASSERT_EQ(turns.count(), 1);
    EXPECT_EQ(turns.at(0).at(0).value<ThumbnailItem*>(), second_first);
    // A press is enough to turn the page; no release follows.
    PressAt(*first->GetAt(2), QPoint(5, 5));
    ASSERT_EQ(turns.count(), 2);
    EXPECT_EQ(turns.at(1).at(0).value<ThumbnailItem*>(), first->GetAt(2));
}

TEST(ThumbnailPreview, AClickSelectsExactlyOneThumbnailOverAllSections)
{
    TwoSections s;
    // Two thumbnails are selected beforehand, one directly and one through the preview. The click
    // in the other section has to clear both.
    s.At(0, 0)->setMousePress(true);
    s.preview.SetCheckSelected(0, 2);
    QSignalSpy turns(&s.preview, &ThumbnailPreview::SigTurnPage);

    PressAt(*s.At(1, 1), QPoint(5, 5));
    ASSERT_EQ(turns.count(), 1);
    EXPECT_EQ(turns.at(0).at(0).value<ThumbnailItem*>(), s.At(1, 1));
    EXPECT_EQ(s.Selection(), (std::vector<bool>{false, false, false, false, true}));

    PressAt(*s.At(0, 1), QPoint(5, 5));
    EXPECT_EQ(s.Selection(), (std::vector<bool>{false, true, false, false, false}));

    // Positions with no thumbnail change nothing.
    for (int outside : {-1, 5, 100})
        s.preview.OnTurnPage(outside);
    // Still 2, from the two presses. Five thumbnails fill positions 0 to 4, so 5 is the first one
    // past the end.
    EXPECT_EQ(turns.count(), 2);
    EXPECT_EQ(s.Selection(), (std::vector<bool>{false, true, false, false, false}));
}

TEST(ThumbnailPreview, PageTurnsAlsoTravelQueued)
{
    TwoSections s;
    ThumbnailItem* received = nullptr;
    QObject::connect(
        &s.preview, &ThumbnailPreview::SigTurnPage, &s.preview,
        [&received](ThumbnailItem* item) { received = item; }, Qt::QueuedConnection);
    // A connection by name compares signature text, so the signal has to be declared with exactly
    // this argument type. Otherwise the spy would be invalid.
    QSignalSpy by_name(&s.preview, SIGNAL(SigTurnPage(ThumbnailItem*)));
    ASSERT_TRUE(by_name.isValid());
    PressAt(*s.At(0, 2), QPoint(5, 5));
    // The queued slot has not run yet: it waits for the event loop, and the pointer has to survive
    // the trip through the queue.
    EXPECT_EQ(received, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(received, s.At(0, 2));
}

TEST(ThumbnailPreview, CheckAddsASelectionAndUncheckClearsTheCurrentSectionOnly)
{
    TwoSections s;
    // SetCheckSelected adds to the selection and makes its section current. After both calls B is
    // current and A's first page is still selected.
    s.preview.SetCheckSelected(0, 0);
    s.preview.SetCheckSelected(1, 1);
    EXPECT_EQ(s.preview.GetCurrentSectionIndex(), 1);
    EXPECT_EQ(s.Selection(), (std::vector<bool>{true, false, false, false, true}));

    // Works on the current section, B, so the selection in A stays.
    s.preview.SetUncheckSelected();
    EXPECT_EQ(s.Selection(), (std::vector<bool>{true, false, false, false, false}));

    // Unknown places: a missing section changes nothing, a missing
    // thumbnail only shows its section.
    s.preview.SetCheckSelected(7, 0);
    EXPECT_EQ(s.preview.currentIndex(), 1);
    // Section 0 exists but has no thumbnail 9: the section is shown and the selection stays. This
    // also makes A current, so the next uncheck reaches A's page.
    s.preview.SetCheckSelected(0, 9);
    EXPECT_EQ(s.preview.currentIndex(), 0);
    EXPECT_EQ(s.Selection(), (std::vector<bool>{true, false, false, false, false}));
    s.preview.SetUncheckSelected();
    EXPECT_EQ(s.Selection(), (std::vector<bool>{false, false, false, false, false}));
}

TEST(ThumbnailPreview, SlideImagesAndOutOfRangeIndexes)
{
    TwoSections s;
    const QPixmap red = Page(Qt::red);
    s.preview.SetSlideImage(1, 0, red);
    // Asked for at the page size, so the picture is not scaled down before the pixel is read.
    EXPECT_EQ(s.At(1, 0)->icon().pixmap(120, 75).toImage().pixelColor(10, 10), QColor(Qt::red));
    s.preview.SetSlideImage(1, 5, red);  // no such thumbnail
    s.preview.SetSlideImage(4, 0, red);  // no such section
    s.preview.AddSlide(4, red);
    s.preview.RemoveSection(4);
    s.preview.RemoveSection(-1);
    // None of the calls with a bad index may add, remove or shift a section, either in the tool
    // box or in the model.
    EXPECT_EQ(s.preview.count(), 2);
    EXPECT_EQ(s.preview.GetToolBoxManager()->GetSectionSize(), 2);
    // With two sections, 2 is the first index past the end; likewise 3 for the three pages of A.
    EXPECT_EQ(s.preview.GetToolBoxManager()->GetAt(2), nullptr);
    EXPECT_EQ(s.preview.GetToolBoxManager()->GetAt(0)->GetAt(3), nullptr);
}

TEST(ThumbnailPreview, RemovedSectionKeepsTheClickNumbersOfTheOthers)
{
    TwoSections s;
    // The pointers are taken before the removal, because afterwards index 0 means B and A can no
    // longer be reached through the manager.
    const std::vector<ThumbnailItem*> all = s.All();
    QWidget* page = s.preview.widget(0);
    s.preview.RemoveSection(0);
    EXPECT_EQ(s.preview.indexOf(page), -1);
    EXPECT_EQ(page->parent(), &s.preview);  // kept, hidden, until the preview goes
    EXPECT_EQ(s.preview.count(), 1);
    ASSERT_EQ(s.preview.GetToolBoxManager()->GetSectionSize(), 1);
    EXPECT_EQ(s.preview.GetToolBoxManager()->GetAt(0)->GetName(), "B");

    QSignalSpy turns(&s.preview, &ThumbnailPreview::SigTurnPage);
    // B has moved to index 0, but its second page must still be found under its old position, 4.
    PressAt(*all[4], QPoint(5, 5));
    ASSERT_EQ(turns.count(), 1);
    EXPECT_EQ(turns.at(0).at(0).value<ThumbnailItem*>(), all[4]);
    // The section of a removed page still answers for its thumbnails.
    EXPECT_EQ(all[0]->GetSection()->GetName(), "A");

    // A new section's thumbnails map on after all earlier ones.
    EXPECT_EQ(s.preview.AddSection("C", "c"), 1);
    s.preview.AddSlide(1, Page());
    ThumbnailItem* added = s.preview.GetToolBoxManager()->GetAt(1)->GetAt(0);
    // The removed pages keep their positions: 0 to 4 stay taken, so the new page is 5. Closing the
    // gap would have made it 2.
    s.preview.OnTurnPage(5);
    EXPECT_EQ(turns.at(1).at(0).value<ThumbnailItem*>(), added);
}

TEST(ThumbnailPreview, EveryThumbnailIsDestroyedOnceWithThePreview)
{
    // Created on the heap so that it can be destroyed in the middle of the test and the outcome
    // checked.
    auto* preview = new ThumbnailPreview();
    preview->AddSection("A", "a");
    preview->AddSection("B", "b");
    for (int i = 0; i < 3; ++i)
        preview->AddSlide(0, Page());
    preview->AddSlide(1, Page());
    // Two independent witnesses: QPointer turns null when its object dies, and the counter would
    // exceed 4 if a destruction were reported twice.
    std::vector<QPointer<ThumbnailItem>> items;
    int destroyed = 0;
    for (int s = 0; s < 2; ++s) {
        Section* section = preview->GetToolBoxManager()->GetAt(s);
        for (int i = 0; i < section->GetSlideSize(); ++i) {
            items.emplace_back(section->GetAt(i));
            // The lambda refers to the local counter, so the preview has to be deleted before this
            // function returns.
            QObject::connect(section->GetAt(i), &QObject::destroyed, [&destroyed] { ++destroyed; });
        }
    }
    preview->RemoveSection(0);
    {
        // Copies of the model come and go without touching the thumbnails.
        ToolBoxManager copy(*preview->GetToolBoxManager());
        ToolBoxManager assigned;
        // Assignment is tried as well as copy construction, as they are separate operations that
        // could treat ownership differently.
        assigned = copy;
        Section section_copy(*copy.GetAt(0));
        // Section 0 of the copy is B, since A was removed before. B's page was collected fourth,
        // hence items[3].
        EXPECT_EQ(section_copy.GetAt(0), items[3].data());
        // A copy has Section objects of its own, although they point to the same thumbnails.
        EXPECT_NE(copy.GetAt(0), preview->GetToolBoxManager()->GetAt(0));
    }
    EXPECT_EQ(destroyed, 0);

    delete preview;
    // 3 + 1 pages, including those of the removed section, whose page widget stayed a child of the
    // preview.
    EXPECT_EQ(destroyed, 4);
    for (const auto& item : items)
        EXPECT_TRUE(item.isNull());
}

TEST(ThumbnailPreview, AThumbnailDestroyedElsewhereIsSkipped)
{
    TwoSections s;
    // Both pointers are fetched before the delete, while the lookups still return live thumbnails.
    ThumbnailItem* gone = s.At(0, 1);
    ThumbnailItem* kept = s.At(1, 0);
    delete gone;
    Section* first = s.preview.GetToolBoxManager()->GetAt(0);
    // The entry reads as null instead of dangling.
    EXPECT_EQ(first->GetAt(1), nullptr);
    s.preview.SetCheckSelected(0, 1);
    s.preview.SetUncheckSelected();
    // Position 1 belonged to the deleted thumbnail. This call and the two before it must cope with
    // the null entry.
    s.preview.OnTurnPage(1);

    QSignalSpy turns(&s.preview, &ThumbnailPreview::SigTurnPage);
    // A click walks over the thumbnails to update the selection, so it must get past the gap and
    // still report the right one.
    PressAt(*kept, QPoint(5, 5));
    ASSERT_EQ(turns.count(), 1);
    EXPECT_EQ(turns.at(0).at(0).value<ThumbnailItem*>(), kept);
}

TEST(ToolBoxManager, OwnsEachSectionOnceAndRemovesWithoutFreeing)
{
    ToolBoxManager manager;
    auto* section = new Section();
    section->SetName("A");
    manager.AddSection(section);
    manager.AddSection(section);  // listed twice, owned once
    manager.AddSection(nullptr);
    // The repeated section counts twice and the null one is not listed.
    EXPECT_EQ(manager.GetSectionSize(), 2);
    manager.RemoveSection(0);
    // Index 3 is out of range and changes nothing; the call before it took out one of the two
    // entries.
    manager.RemoveSection(3);
    ASSERT_EQ(manager.GetSectionSize(), 1);
    EXPECT_EQ(manager[0], section);
    manager.RemoveSection(0);
    EXPECT_EQ(section->GetName(), "A");  // still alive until the manager goes
    EXPECT_EQ(manager.GetAt(-1), nullptr);
}

TEST(ThumbnailItem, PaintsFrameSelectionAndABadgeSizedByTheNumber)
{
    ThumbnailItem item;
    // Outside a preview nothing else gives the thumbnail its usual size, and the pixel positions
    // below rely on it.
    item.setFixedSize(120, 85);
    EXPECT_EQ(item.GetSection(), nullptr);
    EXPECT_TRUE(item.GetId().isEmpty());
    item.SetId("p1");
    EXPECT_EQ(item.GetId(), "p1");

    const QImage plain = Snapshot(item);
    EXPECT_EQ(plain.pixelColor(60, 40), QColor(Qt::white));
    // Column 1 lies on the grey frame, while the centre is background that turns blue when
    // selected.
    EXPECT_EQ(plain.pixelColor(1, 40), QColor(192, 192, 192));
    item.setMousePress(true);
    EXPECT_EQ(Snapshot(item).pixelColor(60, 40), kSelected);
    item.setMousePress(false);

    // The badge's last column, on its bottom row clear of the digits.
    for (auto [number, width] : {std::pair{9, 18}, {10, 25}, {99, 25}, {100, 32}}) {
        item.SetNumber(number);
        const QImage image = Snapshot(item);
        // The badge starts at column 2 and grows by 7 per digit: 18, 25, 32. For 9 its last column
        // is 2 + 18 - 1 = 19, so column 20 must be white again, as must row 20 below it.
        EXPECT_EQ(image.pixelColor(2 + width - 1, 19), kSelected) << number;
        EXPECT_EQ(image.pixelColor(2 + width, 19), QColor(Qt::white)) << number;
        EXPECT_EQ(image.pixelColor(2 + width - 1, 20), QColor(Qt::white)) << number;
        // The computed width has to agree with the painted one just measured.
        EXPECT_EQ(ThumbnailItem::BadgeWidth(number), width);
    }
}

}  // namespace
}  // namespace velqo
