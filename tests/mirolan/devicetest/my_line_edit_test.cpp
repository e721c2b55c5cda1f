/*
 * Puts two MyLineEdit fields into a shown window and checks that a focus or hover change emits its
 * signal exactly once, and that the focus signal comes out before the field has processed the
 * event. Form's constructor leaves the first field focused, so a Tab key or a mouse click makes a
 * genuine focus change. Hover events are sent to the fields directly.
 */
#include "mirolan/devicetest/my_line_edit.h"

#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

struct Form {
    QWidget window;
    // window has to stay declared above the two pointers, as it is the parent their initialisers
    // use and it deletes both fields.
    MyLineEdit* first = new MyLineEdit(&window);
    MyLineEdit* second = new MyLineEdit(&window);

    Form()
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(first);
        column->addWidget(second);
        window.show();
        QApplication::setActiveWindow(&window);
        // Activation may arrive later than the call above, and a field has focus only in the
        // active window.
        velqo::test::WaitUntil([this] { return window.isActiveWindow(); });
        first->setFocus(Qt::OtherFocusReason);
    }
};

TEST(MyLineEdit, TabbingInAndClickingAwayEmitOnceEach)
{
    Form form;
    ASSERT_TRUE(form.first->hasFocus());
    QSignalSpy in(form.second, &MyLineEdit::SigFocusIn);
    QSignalSpy out(form.second, &MyLineEdit::SigFocusOut);

    QTest::keyClick(form.first, Qt::Key_Tab);
    ASSERT_TRUE(form.second->hasFocus());
    EXPECT_EQ(in.count(), 1);
    EXPECT_EQ(out.count(), 0);

    QTest::mouseClick(form.first, Qt::LeftButton);
    EXPECT_TRUE(form.first->hasFocus());
    EXPECT_EQ(in.count(), 1);
    EXPECT_EQ(out.count(), 1);
}

TEST(MyLineEdit, TheSignalRunsBeforeTheFieldHandlesTheFocus)
{
    Form form;
    form.second->setText("teacher01");
    // Starts as true so that the check also fails if the signal never runs the listener.
    bool selected_when_told = true;
    QObject::connect(form.second, &MyLineEdit::SigFocusIn,
                     [&] { selected_when_told = form.second->hasSelectedText(); });
    QTest::keyClick(form.first, Qt::Key_Tab);
    // A tab into a line edit selects its text, but only once the field has
    // handled the event: the listener saw the field untouched.
    EXPECT_FALSE(selected_when_told);
    EXPECT_TRUE(form.second->hasSelectedText());
}

TEST(MyLineEdit, HoverEmitsInThenOutWithOrWithoutFocus)
{
    Form form;
    for (MyLineEdit* field : {form.first, form.second}) {
        QSignalSpy in(field, &MyLineEdit::SigMouseIn);
        QSignalSpy out(field, &MyLineEdit::SigMouseOut);
        QEvent enter(QEvent::Enter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(field, &enter);
        EXPECT_EQ(in.count(), 1);
        EXPECT_EQ(out.count(), 0);
        QApplication::sendEvent(field, &leave);
        EXPECT_EQ(in.count(), 1);
        EXPECT_EQ(out.count(), 1);
    }
    form.second->SetTag("account");
}

}  // namespace
