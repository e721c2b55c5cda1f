/*
 * Checks the base classes for windows, and CenterWindow, against plain Qt behaviour. The key test
 * presses the same key in a plain QDialog and in Dialog, so a key that did not arrive cannot pass
 * for one that was swallowed. The centering test measures the screen it runs on and derives its
 * expected positions from it.
 */
#include "libuiparts/center_window.h"
#include "libuiparts/dialog.h"
#include "libuiparts/widget.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velqo {
namespace {

// The override keyword makes this compile just for a Base whose function is virtual; the skins
// folder then has to be built from the overridden value and not from the program's own folder.
template <typename Base>
class FolderOverride : public Base {
public:
    QString GetApplicationDirPath() override { return QStringLiteral("C:/app"); }
};

TEST(WindowBases, FoldersFollowTheProgramFolderAndItsOverrides)
{
    const QString program = QCoreApplication::applicationDirPath();
    Widget widget;
    Dialog dialog;
    EXPECT_EQ(widget.GetApplicationDirPath(), program);
    EXPECT_EQ(widget.GetSkinsDirPath(), program + "/skins");
    EXPECT_EQ(dialog.GetApplicationDirPath(), program);
    EXPECT_EQ(dialog.GetSkinsDirPath(), program + "/skins");
    EXPECT_EQ(widget.GetPresenter(), nullptr);
    EXPECT_EQ(dialog.GetPresenter(), nullptr);
    EXPECT_TRUE(widget.testAttribute(Qt::WA_MouseTracking));
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_MouseTracking));

    FolderOverride<Widget> moved_widget;
    FolderOverride<Dialog> moved_dialog;
    EXPECT_EQ(moved_widget.GetSkinsDirPath(), "C:/app/skins");
    EXPECT_EQ(moved_dialog.GetSkinsDirPath(), "C:/app/skins");
}

// A window with a line edit holding focus and a default button elsewhere:
// a Return the edit does not use travels up to the window.
struct KeyFixture {
    // The dialog owns the layout and both controls through Qt's parent links; the fixture holds
    // bare pointers and must not be used after the dialog is gone.
    explicit KeyFixture(QDialog* window) : dialog(window)
    {
        auto* layout = new QVBoxLayout(dialog);
        edit = new QLineEdit(dialog);
        button = new QPushButton(QStringLiteral("OK"), dialog);
        button->setDefault(true);
        layout->addWidget(edit);
        layout->addWidget(button);
        dialog->show();
    }
    QDialog* dialog;
    QLineEdit* edit;
    QPushButton* button;
};

TEST(WindowBases, DialogSwallowsClosingAndConfirmingKeys)
{
    struct Case {
        Qt::Key key;
        bool plain_closes;  // what a plain QDialog does, to show the key arrives
        bool plain_clicks;
    };
    const Case cases[] = {
        {Qt::Key_Escape, true, false},
        {Qt::Key_Return, false, true},
        {Qt::Key_Enter, false, true},
    };
    for (const Case& c : cases) {
        QDialog plain_window;
        KeyFixture plain(&plain_window);
        QSignalSpy plain_clicked(plain.button, &QPushButton::clicked);
        QTest::keyClick(plain.edit, c.key);
        // Return clicks the default button, but nothing connects that button to accept(), so the
        // plain dialog stays open.
        EXPECT_EQ(!plain_window.isVisible(), c.plain_closes) << c.key;
        EXPECT_EQ(plain_clicked.count() == 1, c.plain_clicks) << c.key;

        Dialog ours_window;
        KeyFixture ours(&ours_window);
        QSignalSpy ours_clicked(ours.button, &QPushButton::clicked);
        QSignalSpy rejected(&ours_window, &QDialog::rejected);
        QTest::keyClick(ours.edit, c.key);
        EXPECT_TRUE(ours_window.isVisible()) << c.key;
        EXPECT_EQ(ours_clicked.count(), 0) << c.key;
        EXPECT_EQ(rejected.count(), 0) << c.key;
    }
}

TEST(WindowBases, EscapeInAWidgetReachesTheDialogHoldingIt)
{
    QDialog dialog;
    auto* panel = new Widget(&dialog);
    dialog.show();
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    // The Widget leaves Escape unhandled, so Qt passes it to the parent, where QDialog rejects.
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(CenterWindow, MovesToTheMiddleOfTheAvailableArea)
{
    QWidget probe;
    const QRect area = probe.screen()->availableGeometry();
    const QPoint c = area.center();
    ASSERT_LT(area.width(), 2000) << "the oversized row assumes a smaller test screen";
    struct Case {
        int w, h;
        QPoint expected;
    };
    // The position is the center minus half the size, cut toward zero. With a center of 400, width
    // 301 gives 249.5, so 249 = 400 - 151; width 1 gives 399.5, so 399. The oversized width gives
    // c - (c + 1000.5) = -1000.5, so -1000, where rounding down would give -1001.
    const Case cases[] = {
        {300, 200, {c.x() - 150, c.y() - 100}},
        {301, 201, {c.x() - 151, c.y() - 101}},  // x.5 truncates down when positive
        {1, 1, {c.x() - 1, c.y() - 1}},
        {2, 2, {c.x() - 1, c.y() - 1}},
        // Wider than the screen: c - w/2 is negative and truncates toward zero.
        {2 * c.x() + 2001, 2 * c.y() + 2001, {-1000, -1000}},
    };
    for (const Case& row : cases) {
        QWidget window;
        window.resize(row.w, row.h);
        // Starts away from the middle so that a call doing nothing fails.
        window.move(7, 9);
        CenterWindow(&window);
        EXPECT_EQ(window.pos(), row.expected) << row.w << "x" << row.h;
    }
    CenterWindow(nullptr);  // tolerated: nothing to move
}

}  // namespace
}  // namespace velqo
