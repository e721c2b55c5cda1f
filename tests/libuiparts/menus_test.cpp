/*
 * Checks the entries, signals, style and web link of the application's menus. Signals are found
 * through the meta-object and not listed by hand, so an entry that also fires some other signal of
 * its menu is caught. Both menus go through the same table check, which triggers each entry in
 * turn and compares all spies. The link test redirects https pages to an object in the test, so no
 * browser starts.
 */
#include "libuiparts/main_menu.h"
#include "libuiparts/tray_menu.h"

#include <QAction>
#include <QDesktopServices>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QUrl>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace velqo {
namespace {

// Spies on every parameterless signal the menu class declares itself.
std::vector<std::unique_ptr<QSignalSpy>> SpyOnOwnSignals(QMenu& menu, QStringList* names)
{
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject* meta = menu.metaObject();
    // methodOffset() is the index of the first method the class declares itself, so signals
    // inherited from QMenu are skipped. Each name is stored at the same index as its spy, which
    // the table check relies on.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        names->append(QString::fromLatin1(method.name()));
        // The leading "2" is the marker that the SIGNAL() macro puts before a signature; a spy
        // built from a string needs it to accept the signal.
        spies.push_back(std::make_unique<QSignalSpy>(&menu, ("2" + method.methodSignature()).constData()));
    }
    return spies;
}

// Triggering each entry emits exactly its own signal.
void ExpectEntryTable(QMenu& menu, const std::vector<std::pair<QString, QString>>& entries)
{
    QStringList names;
    auto spies = SpyOnOwnSignals(menu, &names);
    QList<QAction*> actions;
    for (QAction* action : menu.actions())
        if (!action->isSeparator())
            actions.append(action);
    // Must stop here on a mismatch, as the loop below indexes actions by table position.
    // Separators were dropped first, so the main menu's seven lines leave six entries.
    ASSERT_EQ(actions.size(), int(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(actions[i]->text(), entries[i].first);
        actions[i]->trigger();
        for (int s = 0; s < names.size(); ++s) {
            // Every spy is compared after each trigger: one emission for the named signal and none
            // for the rest. Clearing them afterwards keeps the counts separate for each entry.
            const int expected = names[s] == entries[i].second ? 1 : 0;
            EXPECT_EQ(spies[s]->count(), expected)
                << entries[i].first.toStdString() << " -> " << names[s].toStdString();
            spies[s]->clear();
        }
    }
}

TEST(Menus, MainMenuHasSevenLinesEachEntryEmittingOnlyItsSignal)
{
    MainMenu menu;
    const QList<QAction*> lines = menu.actions();
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[3]->isSeparator());
    EXPECT_EQ(menu.font().family(), "Microsoft Yahei");
    EXPECT_EQ(menu.font().pointSize(), 10);
    EXPECT_EQ(menu.objectName(), "menu");
    ExpectEntryTable(menu, {{"设备设置", "DeviceSettings"},
                            {"升级", "Update"},
                            {"退出", "Signout"},
                            {"Mirolan官网", "OfficalHome"},
                            {"反馈问题", "Feedback"},
                            {"关于Mirolan", "AboutUs"}});
}

TEST(Menus, TrayMenuHasFiveEntriesWithoutSeparator)
{
    TrayMenu menu;
    ASSERT_EQ(menu.actions().size(), 5);
    for (QAction* action : menu.actions())
        EXPECT_FALSE(action->isSeparator());
    ExpectEntryTable(menu, {{"设备设置", "DeviceSettings"},
                            {"升级", "Update"},
                            {"反馈建议", "Feedback"},
                            {"关于", "AboutUs"},
                            {"退出", "Signout"}});
}

TEST(Menus, MissingPicturesLeaveTheEntriesWithoutIcons)
{
    // The test program's folder has no skins.
    MainMenu menu;
    for (QAction* action : menu.actions())
        if (!action->isSeparator()) {
            // Tests the pixmap and not the icon, because an icon made from a missing file is not
            // null itself; it only fails to produce a picture.
            EXPECT_TRUE(action->icon().pixmap(16, 16).isNull()) << action->text().toStdString();
        }
}

TEST(Menus, MenuRulesAreAppendedToAnExistingStyleSheet)
{
    Menu menu;
    menu.setStyleSheet("QMenu {color: red;}");
    menu.InitWindow();
    // The new rules follow the old text directly, so InitWindow() keeps whatever style sheet was
    // set before it.
    EXPECT_TRUE(menu.styleSheet().startsWith("QMenu {color: red;}QMenu {background: white;"));
    EXPECT_TRUE(menu.styleSheet().endsWith("QMenu#menu::indicator {padding: 10px;}"));
}

// Stands in for the browser. The URL handler calls open() by its name, so it has to remain a slot
// taking a QUrl. Q_OBJECT in a source file also requires the generated menus_test.moc included at
// the end.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

TEST(Menus, ShowPageOpensTheOfficialSiteForPagesZeroToThree)
{
    UrlCatcher catcher;
    // The handler applies to the whole process and refers to a local object, hence the
    // unsetUrlHandler() at the end of the test.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    MainMenu menu;
    const struct {
        const char* name;
        bool opens;
    } cases[] = {{"", true}, {"0", true}, {"3", true}, {"4", false}, {"x1", true}};
    for (const auto& c : cases) {
        QAction action;
        action.setObjectName(c.name);
        // showPage() takes no argument; the page is carried by the object name of the action that
        // triggers it. Names that are not numbers, such as the empty one and "x1", open the site
        // like page 0, while "4" opens nothing.
        QObject::connect(&action, SIGNAL(triggered()), &menu, SLOT(showPage()));
        catcher.opened.clear();
        action.trigger();
        ASSERT_EQ(catcher.opened.size(), c.opens ? 1 : 0) << c.name;
        if (c.opens) {
            EXPECT_EQ(catcher.opened[0], MainMenu::OfficialSiteUrl());
        }
    }
    // Called with no action behind it: nothing to open.
    catcher.opened.clear();
    QMetaObject::invokeMethod(&menu, "showPage");
    EXPECT_TRUE(catcher.opened.isEmpty());
    QDesktopServices::unsetUrlHandler("https");
}

}  // namespace
}  // namespace velqo

#include "menus_test.moc"
