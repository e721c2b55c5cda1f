#include "mirolan/devicetest/my_line_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

TEST(MyLineEditTest, FocusSignalsOncePerChange)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new MyLineEdit(&window);
    auto* second = new MyLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The window hands its focus to a field when it becomes active.
    second->setFocus(Qt::TabFocusReason);
    QSignalSpy first_in(first, &MyLineEdit::SigFocusIn);
    QSignalSpy first_out(first, &MyLineEdit::SigFocusOut);
    QSignalSpy second_in(second, &MyLineEdit::SigFocusIn);
    first->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(first_in.count(), 1);
    EXPECT_EQ(first_out.count(), 0);
    second->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(first_in.count(), 1);
    EXPECT_EQ(first_out.count(), 1);
    EXPECT_EQ(second_in.count(), 1);
    second->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(second_in.count(), 1);
}

TEST(MyLineEditTest, HoverSignalsInThenOut)
{
    MyLineEdit edit;
    edit.SetTag(QStringLiteral("any"));
    QStringList order;
    QObject::connect(&edit, &MyLineEdit::SigMouseIn, [&] { order << "in"; });
    QObject::connect(&edit, &MyLineEdit::SigMouseOut, [&] { order << "out"; });
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&edit, &enter);
    QApplication::sendEvent(&edit, &leave);
    EXPECT_EQ(order, (QStringList{"in", "out"}));
}

}  // namespace
