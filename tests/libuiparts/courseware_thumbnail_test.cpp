/*
 * Drives the courseware panel through its public calls and synthetic mouse and wheel events, then
 * checks the pages and signals that result. Coursewares and pages are addressed by string id;
 * LookupSectionByCoursewareId turns a courseware id into a section whose items the tests inspect
 * directly, and signal spies record what is announced. The menu tests right-click the panel and
 * let a ScopedModalAnswerer callback act on the menu while the click is being handled.
 */
#include "libuiparts/courseware_thumbnail.h"
#include "libuiparts/courseware_thumbnail_with_menu.h"
#include "libuiparts/thumbnail_item.h"
#include "tests/libuiparts/test_pictures.h"
#include "tests/support/modal_answerer.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace velqo {
namespace {

using test::PressAt;

// SigCoursewareClicked is overloaded, so its plain address would be ambiguous to QSignalSpy; this
// picks the form that carries the courseware id.
auto ClickedById()
{
    return qOverload<const QString&>(&CoursewareThumbnail::SigCoursewareClicked);
}

QString PageFile(const QString& name, QColor colour)
{
    // The static makes the folder on the first call and shares it with later ones, so names must
    // differ between pictures that should coexist.
    static const QString folder = test::TestEnvironment::MakeFolder("courseware");
    return test::WritePicture(folder + "/" + name, QSize(40, 30), colour);
}

void Wheel(QWidget& widget, int global_y, int delta)
{
    // Only the height varies between calls, since the panel's reports depend on it. The local
    // position is derived from the global one, so that both describe the same point.
    const QPointF global(10, global_y);
    QWheelEvent event(widget.mapFromGlobal(global.toPoint()), global, QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers synchronously: any report has reached the spy by the time this returns.
    QCoreApplication::sendEvent(&widget, &event);
}

std::vector<QString> PageIds(CoursewareThumbnail& panel, const QString& courseware_id)
{
    // An unknown courseware gives a null section, which ends the loop at once and yields an empty
    // list.
    int index = -1;
    Section* section = panel.LookupSectionByCoursewareId(courseware_id, index);
    std::vector<QString> ids;
    for (int i = 0; section && i < section->GetSlideSize(); ++i)
        ids.push_back(section->GetAt(i)->GetId());
    return ids;
}

TEST(CoursewareThumbnail, TheLastAddedCoursewareIsCurrentAndAnnouncedById)
{
    CoursewareThumbnail panel;
    EXPECT_TRUE(panel.styleSheet().startsWith("QToolBox {background-color: rgb(224, 224, 224)}"));
    QSignalSpy clicked(&panel, ClickedById());

    // The result is not the new index: the second courseware also returns 0 although it lands at
    // index 1.
    EXPECT_EQ(panel.AddCourseware("A", "c1"), 0);
    EXPECT_EQ(panel.AddCourseware("B", "c2"), 0);
    EXPECT_EQ(panel.itemText(0), "A");
    EXPECT_EQ(panel.itemText(1), "B");
    EXPECT_EQ(panel.GetCurrentCourseware(), 1);
    EXPECT_EQ(panel.GetCurrentCoursewareId(), "c2");
    // How often adding announces is left open; just the last announcement has to name the new
    // current courseware.
    ASSERT_GE(clicked.count(), 1);
    EXPECT_EQ(clicked.last().at(0).toString(), "c2");

    panel.setCurrentIndex(0);
    EXPECT_EQ(clicked.last().at(0).toString(), "c1");
    EXPECT_EQ(panel.GetCurrentCoursewareIdByIndex(1), "c2");
    // An index past either end gives an empty id.
    EXPECT_EQ(panel.GetCurrentCoursewareIdByIndex(5), "");
    EXPECT_EQ(panel.GetCurrentCoursewareIdByIndex(-1), "");

    // 42 is a marker: a failed lookup must leave the caller's index untouched, and a successful
    // one overwrites it.
    int index = 42;
    EXPECT_EQ(panel.LookupSectionByCoursewareId("nope", index), nullptr);
    EXPECT_EQ(index, 42);
    ASSERT_NE(panel.LookupSectionByCoursewareId("c2", index), nullptr);
    EXPECT_EQ(index, 1);

    // Removing announces the page that becomes current.
    panel.RemoveCourseware("c1");
    // c1 was current at index 0, so c2 moves down from index 1 and takes over.
    EXPECT_EQ(panel.count(), 1);
    EXPECT_EQ(panel.GetCurrentCoursewareId(), "c2");
    EXPECT_EQ(clicked.last().at(0).toString(), "c2");
    // Removing an id that is already gone changes nothing.
    panel.RemoveCourseware("c1");
    EXPECT_EQ(panel.count(), 1);
}

TEST(CoursewareThumbnail, PagesAreAddedOncePerPageIdAndOnlyToKnownCoursewares)
{
    CoursewareThumbnail panel;
    panel.AddCourseware("A", "c1");
    panel.AddCourseware("B", "c2");
    const QString one = PageFile("1.png", Qt::red);
    const QString two = PageFile("2.png", Qt::blue);

    // The picture path doubles as the page id here. Of the six calls, the repeated page in c1 and
    // the page for the unknown c9 are dropped, which leaves two pages in each courseware.
    // Uniqueness therefore holds per courseware, not across the panel.
    panel.AddCoursewarePage("c1", one, one);
    panel.AddCoursewarePage("c1", two, two);
    panel.AddCoursewarePage("c1", one, one);
    panel.AddCoursewarePage("c9", one, one);
    panel.AddCoursewarePage("c2", one, one);                       // the same page in another courseware
    panel.AddCoursewarePage("c2", "/nonexistent/page.png", "p2");  // added without a picture

    EXPECT_EQ(PageIds(panel, "c1"), (std::vector<QString>{one, two}));
    EXPECT_EQ(PageIds(panel, "c2"), (std::vector<QString>{one, "p2"}));
    int index = -1;
    Section* first = panel.LookupSectionByCoursewareId("c1", index);
    // Page numbers start at 1, so the item at index 1 is number 2.
    EXPECT_EQ(first->GetAt(1)->GetNumber(), 2);
    // Reading a pixel back proves that the file's picture reached the icon, not just that an icon
    // exists.
    EXPECT_EQ(first->GetAt(0)->icon().pixmap(40, 30).toImage().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(panel.LookupThumbnailItemByCoursewarePageId(nullptr, one), nullptr);
    // p2 exists, but in c2; the search stays within the section it is given.
    EXPECT_EQ(panel.LookupThumbnailItemByCoursewarePageId(first, "p2"), nullptr);
}

TEST(CoursewareThumbnail, ImagesAndSelectionByIds)
{
    CoursewareThumbnail panel;
    panel.AddCourseware("A", "c1");
    // An empty picture path leaves the icon null, so a later non-null icon must come from
    // SetCoursewarePageImage.
    for (const char* id : {"p1", "p2", "p3"})
        panel.AddCoursewarePage("c1", "", id);
    panel.AddCourseware("B", "c2");
    panel.AddCoursewarePage("c2", "", "q1");
    int index = -1;
    Section* a = panel.LookupSectionByCoursewareId("c1", index);
    Section* b = panel.LookupSectionByCoursewareId("c2", index);

    QPixmap green(12, 12);
    green.fill(Qt::green);
    // Pages can be addressed by zero-based index or by id. The index 7 and the courseware c9 do
    // not exist, and both calls are ignored.
    panel.SetCoursewarePageImage("c1", 2, green);
    panel.SetCoursewarePageImage("c2", "q1", green);
    panel.SetCoursewarePageImage("c1", 7, green);
    panel.SetCoursewarePageImage("c9", "p1", green);
    EXPECT_FALSE(a->GetAt(2)->icon().isNull());
    EXPECT_FALSE(b->GetAt(0)->icon().isNull());
    // The neighbour stays without an icon: only the addressed page gets the picture.
    EXPECT_TRUE(a->GetAt(1)->icon().isNull());

    // By ids: adds to what is selected.
    panel.SetCheckSelected("c1", "p1");
    panel.SetCheckSelected("c2", "q1");
    // An unknown page id leaves the two earlier selections alone.
    panel.SetCheckSelected("c1", "none");
    EXPECT_TRUE(a->GetAt(0)->getMousePress());
    EXPECT_TRUE(b->GetAt(0)->getMousePress());

    // By index: the current courseware only, one selected there.
    panel.setCurrentIndex(0);
    panel.SetCheckSelected(2);
    // Choosing index 2 releases p1 in the same courseware, while q1 in the other one stays
    // pressed.
    EXPECT_FALSE(a->GetAt(0)->getMousePress());
    EXPECT_TRUE(a->GetAt(2)->getMousePress());
    EXPECT_TRUE(b->GetAt(0)->getMousePress());

    // The base's (section, index) form stays reachable.
    panel.SetCheckSelected(1, 0);
    // Courseware 0 was current before, so selecting in section 1 has switched the panel.
    EXPECT_EQ(panel.GetCurrentCourseware(), 1);
}

TEST(CoursewareThumbnail, RemovingAPageRenumbersItsCoursewareAndKeepsOtherClicks)
{
    CoursewareThumbnail panel;
    panel.AddCourseware("A", "c1");
    for (const char* id : {"p1", "p2", "p3"})
        panel.AddCoursewarePage("c1", "", id);
    int index = -1;
    Section* a = panel.LookupSectionByCoursewareId("c1", index);
    // The QPointer turns null when the item is destroyed. It is checked without running the event
    // loop, so the removal has to delete at once. The plain pointer to p3 stays valid because that
    // page survives.
    QPointer<ThumbnailItem> gone = a->GetAt(1);
    ThumbnailItem* last = a->GetAt(2);

    panel.RemoveCoursewarePage("c1", "p2");
    panel.RemoveCoursewarePage("c1", "p9");
    panel.RemoveCoursewarePage("c9", "p1");
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(PageIds(panel, "c1"), (std::vector<QString>{"p1", "p3"}));
    // p3 moved up from number 3 to 2.
    EXPECT_EQ(last->GetNumber(), 2);

    QSignalSpy turns(&panel, &ThumbnailPreview::SigTurnPage);
    PressAt(*last, QPoint(5, 5));
    // Exactly one signal: the surviving item is still connected after the renumbering, and not
    // connected twice.
    ASSERT_EQ(turns.count(), 1);
    EXPECT_EQ(turns.at(0).at(0).value<ThumbnailItem*>(), last);
    panel.AddCoursewarePage("c1", "", "p4");
    // Two pages remain, so the new one becomes number 3, not 4.
    EXPECT_EQ(a->GetAt(2)->GetNumber(), 3);
}

TEST(CoursewareThumbnail, DownwardWheelTurnsAreReportedOncePerHeight)
{
    CoursewareThumbnail panel;
    QSignalSpy reports(&panel, &CoursewareThumbnail::SigScrollbarMaxSize);
    // The first turn at 300 is reported and its repeat is not. The two upward turns are ignored,
    // at the old height and at a new one. The turn at 320 is reported, and so is the return to
    // 300: a height counts as new again once another was reported in between.
    Wheel(panel, 300, -120);
    Wheel(panel, 300, -120);
    Wheel(panel, 300, 120);
    Wheel(panel, 310, 120);
    Wheel(panel, 320, -240);
    Wheel(panel, 300, -120);
    ASSERT_EQ(reports.count(), 3);
    EXPECT_EQ(reports.at(0).at(0).toInt(), -120);
    EXPECT_EQ(reports.at(1).at(0).toInt(), -240);
    EXPECT_EQ(reports.at(2).at(0).toInt(), -120);
}

TEST(CoursewareThumbnailWithMenu, RightClickMenuRemovesTheCurrentCourseware)
{
    CoursewareThumbnailWithMenu panel;
    QSignalSpy removed(&panel, &CoursewareThumbnailWithMenu::RemoveCoursewareMenuItem);
    QPointer<QMenu> menu;
    // Runs when a modal dialog opens. The cast gives null for anything but a menu, and the size
    // check guards at(0).
    test::ScopedModalAnswerer answerer([&menu](QObject* dialog) {
        menu = qobject_cast<QMenu*>(dialog);
        if (menu && menu->actions().size() == 1)
            menu->actions().at(0)->trigger();
        return 0;
    });

    PressAt(panel, QPoint(5, 5), Qt::RightButton);
    EXPECT_EQ(answerer.count(), 0);  // nothing listed, no menu

    panel.AddCourseware("A", "c1");
    panel.AddCourseware("B", "c2");
    PressAt(panel, QPoint(5, 5), Qt::LeftButton);
    EXPECT_EQ(answerer.count(), 0);
    PressAt(panel, QPoint(5, 5), Qt::RightButton);
    ASSERT_EQ(answerer.count(), 1);
    // Still set after the click, so the menu outlives its own closing and can be inspected here.
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("移除当前课件"));
    EXPECT_EQ(menu->objectName(), "menu");
    EXPECT_EQ(menu->font().pointSize(), 10);
    EXPECT_TRUE(menu->styleSheet().endsWith("QMenu#menu::indicator {padding: 10px;}"));
    ASSERT_EQ(removed.count(), 1);
    // c2 was added last and is therefore current; its removal makes c1 current for the next click.
    EXPECT_EQ(removed.at(0).at(0).toString(), "c2");
    EXPECT_EQ(panel.count(), 1);
    EXPECT_EQ(panel.GetCurrentCoursewareId(), "c1");

    PressAt(panel, QPoint(5, 5), Qt::RightButton);
    EXPECT_EQ(removed.last().at(0).toString(), "c1");
    EXPECT_EQ(panel.count(), 0);
    panel.OnRemoveCourseware();  // nothing left: no announcement
    EXPECT_EQ(removed.count(), 2);
}

TEST(CoursewareThumbnailWithMenu, TheMenuGoesWithThePanel)
{
    QPointer<QMenu> menu;
    {
        CoursewareThumbnailWithMenu panel;
        panel.AddCourseware("A", "c1");
        // Declared after the panel, so at the closing brace the answerer goes first and the panel
        // then takes its child menu with it.
        test::ScopedModalAnswerer answerer([&menu](QObject* dialog) {
            menu = qobject_cast<QMenu*>(dialog);
            return 0;
        });
        PressAt(panel, QPoint(5, 5), Qt::RightButton);
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->parent(), &panel);
    }
    EXPECT_TRUE(menu.isNull());
}

}  // namespace
}  // namespace velqo
