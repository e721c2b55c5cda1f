// Preloaded into the client processes of the lesson tests: drives the real
// client as a user would, from commands on standard input, one a line, and
// answers each on standard error as "driver: <command> ok|failed <detail>".
// It links none of the client's code (the client's singletons are the
// program's own): windows are found by their class names, pages through
// their web views, and everything is done with the events and slots a
// user's clicks would reach.
//
// Commands (class names with their namespace, "velqo::PaintWidget"):
//   login <account> <password>        fills the login window and logs in
//   page-click <selector>             clicks an element of the home page
//   page-text <class> <selector>      the text of an element of the page a
//                                     widget shows (the home page, the chat)
//   page-wait <class> <selector>      waits until an element is on the page
//                                     a widget shows, asking every 20 ms;
//                                     the answer holds the moment it was
//                                     seen ("found=<ns>", monotonic clock)
//   page-url <class>                  the address of the page a widget shows
//   page-value <class> <expression>   the value of a script expression on
//                                     the page a widget shows, as text
//   wait-visible <class> / wait-hidden <class> / wait-enabled <class>
// A class may be a path, "velqo::ChatWidget/velqo::TextEditEx": a widget of
// the last class inside the first widget of the one before.
//   drag <class> x1 y1 x2 y2          a left-button drag across a widget; the
//                                     answer holds the moment of the release
//                                     ("released=<ns>", monotonic clock)
//   watch-paint <class>               from now on every paint of the widget is
//                                     reported as "driver: painted <ns>"
//   click-at <class> x y              one left click on a widget
//   type <class> <text...>            key presses into the widget, then Return
//                                     when the text ends in "\n"
//   click <class> <button name>       a visible, enabled button by its object
//                                     name, tooltip or the end of its text
//   click-radio <class> <n>           the n-th radio button (from 0) inside it
//   web-click <class> <selector>      a left click, pressed and released on
//                                     the window, at the middle of an element
//                                     of the page the widget shows
//   wait-button <class> <label> <tip> waits until a visible widget of the
//                                     class holding a label with that text
//                                     shows a button with that tooltip
//   click-button <class> <label> <tip> clicks that button
//   grab <class> <file>               the widget's picture
//   shot <class> <file>               the widget as the screen shows it (the
//                                     call's pictures included; a window of
//                                     another client over it shows instead)
//   presenter <class> <slot> [args]   a slot of the window's presenter (ints,
//                                     "20001u" unsigned, "true"/"false",
//                                     otherwise texts)
//   texts <class>                     the texts of the labels and the choices
//                                     of the combo boxes inside a widget (on
//                                     pages not shown too), joined by "|"
//   count <class> <child class>       how many widgets of the child class
//                                     (or inheriting it) the widget shows
//   invoke <class> <slot> [args]      a slot of the widget itself
//   tiles <class>                     the participant tiles inside a widget,
//                                     each as the texts of its name strip,
//                                     then "video" when its video surface
//                                     shows, "picture" when the screen shows
//                                     a coloured picture there and "moving"
//                                     when it changes, joined by ";" (the
//                                     screen as in "shot")
//   close <class>                     closes the window, as its frame's button would
//   answer <class> <number|exec>      how modal runs of a class end from now on
//   choose-file <path>                the next file dialog picks this file
//   windows                           the visible top-level windows, as
//                                     "class(<width>x<height>)"
// With MIROLAN_DRIVER_FIRST_PAINT=<class> in its environment the driver
// reports the first paint of a window of that class as "driver: first-paint
// <ns>" (first_paint_watch.h).
// Modal runs: message boxes are answered with their yes button, every other dialog (the login
// window, the entering dialog, ...) runs for real, unless "answer" says
// otherwise; each is reported as "driver: modal <class> <text>".
#include "tests/lesson/first_paint_watch.h"

#include "libbedrock/modal_hook.h"
#include "libuiparts/dialog.h"
#include "libuiparts/message_widget.h"
#include "libuiparts/presenter.h"
#include "libuiparts/widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QLibrary>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 60000;

void Say(const QString& line)
{
    std::fprintf(stderr, "driver: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

bool Inherits(const QObject* object, const QString& class_name)
{
    return object && object->inherits(class_name.toLatin1().constData());
}

// The first widget of a class: visible ones first, top-level windows and
// their children alike. "Outer/Inner" is a widget of class Inner inside the
// first Outer.
QWidget* FindWidget(const QString& class_path, bool visible_only = true)
{
    const QStringList path = class_path.split(QLatin1Char('/'));
    QList<QWidget*> scope;
    for (QWidget* top : QApplication::topLevelWidgets())
        scope << top << top->findChildren<QWidget*>();
    for (int level = 0; level < path.size(); ++level) {
        QWidget* found = nullptr;
        QWidget* hidden = nullptr;
        for (QWidget* widget : scope) {
            if (!Inherits(widget, path[level]))
                continue;
            if (widget->isVisible()) {
                found = widget;
                break;
            }
            if (!hidden)
                hidden = widget;
        }
        if (!found && !visible_only)
            found = hidden;
        if (!found)
            return nullptr;
        if (level + 1 == path.size())
            return found;
        scope = found->findChildren<QWidget*>();
    }
    return nullptr;
}

// Answers a command: "ok" or "failed", and a detail.
using Done = std::function<void(bool ok, const QString& detail)>;

// Polls until the condition holds or the time runs out, without a loop of
// its own: a modal run that ends meanwhile must be able to return.
void WhenTrue(QObject* owner, std::function<bool()> condition, std::function<void(bool)> then,
              int timeout_ms = kWaitMs)
{
    auto* poll = new QTimer(owner);
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, owner, [poll, clock, condition, then, timeout_ms] {
        const bool held = condition();
        if (!held && clock->elapsed() < timeout_ms)
            return;
        poll->stop();
        poll->deleteLater();
        delete clock;
        then(held);
    });
    poll->start(20);
}

// The web view a widget is or holds. The driver links no part of the web
// engine, which the client loads with its first page: views are known by
// their class name, their address and zoom by their properties, and
// scripts run through a library of their own loaded with the first one.
QWidget* WebView(QWidget* page)
{
    if (!page || Inherits(page, QStringLiteral("QWebEngineView")))
        return page;
    for (QWidget* child : page->findChildren<QWidget*>()) {
        if (Inherits(child, QStringLiteral("QWebEngineView")))
            return child;
    }
    return nullptr;
}

using RunPageScript = bool (*)(QWidget* view, const QString& script,
                               const std::function<void(const QVariant&)>& then);

RunPageScript PageScripts()
{
    static const RunPageScript run = [] {
        QLibrary library(QStringLiteral(MIROLAN_LESSON_DRIVER_PAGES));
        const auto found = reinterpret_cast<RunPageScript>(library.resolve("lesson_driver_run_script"));
        if (!found)
            Say(QStringLiteral("no page scripts: ") + library.errorString());
        return found;
    }();
    return run;
}

// Runs a script on the page a widget shows (the home page unless named);
// the result arrives later.
bool RunScript(const QString& script, std::function<void(const QVariant&)> then,
               const QString& host = QStringLiteral("velqo::HomePageWebWidget"))
{
    QWidget* view = WebView(FindWidget(host));
    return view && PageScripts() && PageScripts()(view, script, then);
}

// The script asked of a page while its answer is awaited. A script sent
// while the view's first document is being replaced (the view just made,
// its page still coming) is never answered: after kUnansweredMs it is asked
// again, and a late answer to the earlier one still counts.
class PageAsk {
public:
    static constexpr qint64 kUnansweredMs = 1000;

    bool Due()
    {
        if (!asked_.isValid())
            return true;
        if (asked_.elapsed() < kUnansweredMs)
            return false;
        Say(QStringLiteral("page script unanswered for %1 ms: asked again").arg(asked_.elapsed()));
        return true;
    }
    void Asked(bool sent)
    {
        if (sent)
            asked_.start();
        else
            asked_.invalidate();
    }
    void Answered() { asked_.invalidate(); }

private:
    QElapsedTimer asked_;
};

QString Quoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

using velqo::test::MonotonicNs;

// Reports each paint of the widgets it watches, once painted.
class PaintWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // After the widget's own painting, which this event starts.
            const bool handled = watched->event(event);
            Say(QStringLiteral("painted %1").arg(MonotonicNs()));
            return handled;
        }
        return false;
    }
};

void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

QVariant Argument(const QString& word)
{
    bool number = false;
    const int value = word.toInt(&number);
    if (number)
        return value;
    // "20001u": an unsigned number, for slots that take a uid.
    if (word.endsWith(QLatin1Char('u'))) {
        const uint unsigned_value = word.chopped(1).toUInt(&number);
        if (number)
            return unsigned_value;
    }
    if (word == QLatin1String("true") || word == QLatin1String("false"))
        return word == QLatin1String("true");
    return word;
}

class Driver : public QObject {
public:
    Driver() : input_(STDIN_FILENO, QSocketNotifier::Read)
    {
        connect(&input_, &QSocketNotifier::activated, this, [this] { ReadInput(); });
        velqo::ModalHook::SetAnswerer([this](QObject* dialog) { return Answer(dialog); });
    }

private:
    int Answer(QObject* dialog)
    {
        QString text;
        if (auto* box = qobject_cast<velqo::MessageWidget*>(dialog); box && box->GetTextWidget())
            text = box->GetTextWidget()->text();
        const QString name = dialog ? QString::fromLatin1(dialog->metaObject()->className()) : QString();
        Say(QStringLiteral("modal %1 %2").arg(name, text));
        if (auto* files = qobject_cast<QFileDialog*>(dialog); files && !chosen_file_.isEmpty()) {
            files->setOption(QFileDialog::DontUseNativeDialog);
            files->selectFile(chosen_file_);
            chosen_file_.clear();
            return QDialog::Accepted;
        }
        for (auto it = answers_.cbegin(); it != answers_.cend(); ++it) {
            if (!Inherits(dialog, it.key()))
                continue;
            if (it.value() >= 0)
                return it.value();
            auto* run = qobject_cast<QDialog*>(dialog);
            return run ? run->exec() : 0;
        }
        if (auto* box = qobject_cast<velqo::MessageWidget*>(dialog))
            return AnswerYes(box);
        auto* run = qobject_cast<QDialog*>(dialog);
        return run ? run->exec() : 0;
    }

    // The box as its user ends it: "yes" (or its only button), else its
    // title bar's close button.
    static int AnswerYes(velqo::MessageWidget* box)
    {
        box->show();
        for (const QMessageBox::StandardButton which : {QMessageBox::Yes, QMessageBox::Ok}) {
            if (QPushButton* button =
                    box->GetButtonBox()->button(QDialogButtonBox::StandardButton(int(which)))) {
                button->click();
                return box->result();
            }
        }
        box->GetCloseWidget()->click();
        return box->result();
    }

    void ReadInput()
    {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (got <= 0) {
            input_.setEnabled(false);
            return;
        }
        pending_.append(buffer, static_cast<size_t>(got));
        Next();
    }

    // One command at a time, each answered before the next starts.
    void Next()
    {
        if (busy_)
            return;
        const size_t end = pending_.find('\n');
        if (end == std::string::npos)
            return;
        const QString line = QString::fromUtf8(pending_.substr(0, end).c_str());
        pending_.erase(0, end + 1);
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) {
            Next();
            return;
        }
        busy_ = true;
        const QString command = words.first();
        Run(command, words.mid(1), [this, command](bool ok, const QString& detail) {
            Say(QStringLiteral("%1 %2 %3")
                    .arg(command, ok ? QStringLiteral("ok") : QStringLiteral("failed"), detail));
            busy_ = false;
            // Later, so that an answer never runs inside the command's own stack.
            QTimer::singleShot(0, this, [this] { Next(); });
        });
    }

    void Run(const QString& command, const QStringList& args, const Done& done)
    {
        QString detail;
        if (command == QLatin1String("login") && args.size() == 2)
            return LogIn(args[0], args[1], done);
        if (command == QLatin1String("page-click") && !args.isEmpty())
            return PageClick(args.join(QLatin1Char(' ')), done);
        if (command == QLatin1String("page-text") && args.size() >= 2) {
            const QString script = QStringLiteral(
                                       "(function(){var e=document.querySelector(%1);"
                                       "return e?e.textContent:'';})()")
                                       .arg(Quoted(args.mid(1).join(QLatin1Char(' '))));
            if (!RunScript(
                    script, [done](const QVariant& value) { done(true, value.toString()); }, args[0]))
                done(false, QStringLiteral("no page in ") + args[0]);
            return;
        }
        if (command == QLatin1String("page-wait") && args.size() >= 2)
            return PageWait(args[0], args.mid(1).join(QLatin1Char(' ')), done);
        if (command == QLatin1String("page-value") && args.size() >= 2) {
            if (!RunScript(
                    QStringLiteral("String(%1)").arg(args.mid(1).join(QLatin1Char(' '))),
                    [done](const QVariant& value) { done(true, value.toString()); }, args[0]))
                done(false, QStringLiteral("no page in ") + args[0]);
            return;
        }
        if (command == QLatin1String("page-url") && args.size() == 1) {
            QWidget* view = WebView(FindWidget(args[0]));
            return done(view != nullptr, view ? view->property("url").toUrl().toString() : QString());
        }
        if (command == QLatin1String("web-click") && args.size() >= 2)
            return WebClick(args[0], args.mid(1).join(QLatin1Char(' ')), done);
        if (command == QLatin1String("wait-button") && args.size() == 3) {
            const QStringList wanted = args;
            return WhenTrue(
                this, [wanted] { return LabelledButton(wanted[0], wanted[1], wanted[2]) != nullptr; },
                [done](bool held) { done(held, QString()); });
        }
        if (command == QLatin1String("click-button") && args.size() == 3) {
            QAbstractButton* button = LabelledButton(args[0], args[1], args[2]);
            if (button)
                QTimer::singleShot(0, button, &QAbstractButton::click);
            return done(button != nullptr, QString());
        }
        if (command == QLatin1String("tiles") && args.size() == 1)
            return Tiles(args[0], done);
        if (command == QLatin1String("shot") && args.size() == 2)
            return Shot(args[0], args[1], done);
        if (command == QLatin1String("wait-visible") && args.size() == 1) {
            const QString name = args[0];
            return WhenTrue(
                this, [name] { return FindWidget(name) != nullptr; },
                [done](bool held) { done(held, QString()); });
        }
        if (command == QLatin1String("wait-enabled") && args.size() == 1) {
            const QString name = args[0];
            return WhenTrue(
                this,
                [name] {
                    QWidget* widget = FindWidget(name);
                    return widget && widget->isEnabled();
                },
                [done](bool held) { done(held, QString()); });
        }
        if (command == QLatin1String("wait-hidden") && args.size() == 1) {
            const QString name = args[0];
            return WhenTrue(
                this, [name] { return FindWidget(name) == nullptr; },
                [done](bool held) { done(held, QString()); });
        }
        bool ok = false;
        if (command == QLatin1String("drag") && args.size() == 5)
            ok = Drag(args, &detail);
        else if (command == QLatin1String("click-at") && args.size() == 3)
            ok = ClickAt(args, &detail);
        else if (command == QLatin1String("type") && args.size() >= 2)
            ok = Type(args[0], args.mid(1).join(QLatin1Char(' ')), &detail);
        else if (command == QLatin1String("click") && args.size() >= 2)
            ok = Click(args[0], args.mid(1).join(QLatin1Char(' ')), &detail);
        else if (command == QLatin1String("click-radio") && args.size() == 2)
            ok = ClickRadio(args[0], args[1].toInt(), &detail);
        else if (command == QLatin1String("grab") && args.size() == 2)
            ok = Grab(args[0], args[1], &detail);
        else if (command == QLatin1String("texts") && args.size() == 1)
            ok = Texts(args[0], &detail);
        else if (command == QLatin1String("checkables") && args.size() == 1)
            ok = Checkables(args[0], &detail);
        else if (command == QLatin1String("count") && args.size() == 2)
            ok = Count(args[0], args[1], &detail);
        else if (command == QLatin1String("presenter") && args.size() >= 2)
            ok = CallPresenter(args[0], args[1], args.mid(2), &detail);
        else if (command == QLatin1String("invoke") && args.size() >= 2)
            ok = CallSlot(FindWidget(args[0], false), args[1], args.mid(2), &detail);
        else if (command == QLatin1String("watch-paint") && args.size() == 1) {
            QWidget* widget = FindWidget(args[0]);
            if (widget)
                widget->installEventFilter(new PaintWatch(widget));
            ok = widget != nullptr;
        } else if (command == QLatin1String("close") && args.size() == 1) {
            QWidget* window = FindWidget(args[0]);
            if (window)
                QTimer::singleShot(0, window, &QWidget::close);
            ok = window != nullptr;
        } else if (command == QLatin1String("answer") && args.size() == 2) {
            answers_.insert(args[0], args[1] == QLatin1String("exec") ? -1 : args[1].toInt());
            ok = true;
        } else if (command == QLatin1String("choose-file") && !args.isEmpty()) {
            chosen_file_ = args.join(QLatin1Char(' '));
            ok = true;
        } else if (command == QLatin1String("window-id") && args.size() == 1) {
            // The X window of a shown window of that class, for the test to
            // read what the X server itself says of it.
            QWidget* widget = FindWidget(args[0]);
            ok = widget != nullptr && widget->isWindow();
            detail = ok ? QString::number(widget->winId()) : QStringLiteral("no such window shown");
        } else if (command == QLatin1String("windows")) {
            QStringList names;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->isVisible())
                    names << QStringLiteral("%1(%2x%3)")
                                 .arg(QString::fromLatin1(top->metaObject()->className()))
                                 .arg(top->width())
                                 .arg(top->height());
            }
            detail = names.join(QLatin1Char(','));
            ok = true;
        } else {
            detail = QStringLiteral("unknown command or arguments");
        }
        done(ok, detail);
    }

    void LogIn(const QString& account, const QString& password, const Done& done)
    {
        const QString name = QStringLiteral("velqo::LoginWidgetEx");
        WhenTrue(
            this, [name] { return FindWidget(name) != nullptr; },
            [=](bool found) {
                QWidget* window = FindWidget(name);
                if (!found || !window)
                    return done(false, QStringLiteral("no login window"));
                for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
                    if (edit->isVisible())
                        edit->setText(edit->echoMode() == QLineEdit::Password ? password : account);
                }
                done(QMetaObject::invokeMethod(window, "OnLoginButton", Qt::QueuedConnection), QString());
            });
    }

    // Asks the page a widget shows whether an element is there, again
    // whenever its last answer has come, until it is or the time runs out;
    // then gets the moment it was seen (0 when it never was).
    void AwaitElement(const QString& host, const QString& selector, std::function<void(long long)> then)
    {
        const QString exists = QStringLiteral("!!document.querySelector(%1)").arg(Quoted(selector));
        auto found = std::make_shared<long long>(0);
        auto ask = std::make_shared<PageAsk>();
        WhenTrue(
            this,
            [host, exists, found, ask] {
                if (!*found && ask->Due()) {
                    ask->Asked(RunScript(
                        exists,
                        [found, ask](const QVariant& value) {
                            if (value.toBool() && !*found)
                                *found = MonotonicNs();
                            ask->Answered();
                        },
                        host));
                }
                return *found != 0;
            },
            [found, then](bool held) { then(held ? *found : 0); });
    }

    void PageClick(const QString& selector, const Done& done)
    {
        AwaitElement(QStringLiteral("velqo::HomePageWebWidget"), selector, [selector, done](long long found) {
            if (!found)
                return done(false, QStringLiteral("no ") + selector);
            RunScript(QStringLiteral("document.querySelector(%1).click()").arg(Quoted(selector)),
                      [](const QVariant&) {});
            done(true, QString());
        });
    }

    void PageWait(const QString& host, const QString& selector, const Done& done)
    {
        AwaitElement(host, selector, [selector, done](long long found) {
            done(found != 0,
                 found ? QStringLiteral("found=%1").arg(found) : QStringLiteral("no ") + selector);
        });
    }

    // Asks the page where the element is until it is there, then clicks its
    // middle as the window system would: the window gets the press first.
    void WebClick(const QString& host, const QString& selector, const Done& done)
    {
        const QString where = QStringLiteral(
                                  "(function(){var e=document.querySelector(%1);if(!e)return null;"
                                  "e.scrollIntoView({block:'center'});var r=e.getBoundingClientRect();"
                                  "return [r.left+r.width/2,r.top+r.height/2];})()")
                                  .arg(Quoted(selector));
        auto spot = std::make_shared<QVariantList>();
        auto ask = std::make_shared<PageAsk>();
        WhenTrue(
            this,
            [where, host, spot, ask] {
                if (spot->size() != 2 && ask->Due()) {
                    ask->Asked(RunScript(
                        where,
                        [spot, ask](const QVariant& value) {
                            if (spot->size() != 2)
                                *spot = value.toList();
                            ask->Answered();
                        },
                        host));
                }
                return spot->size() == 2;
            },
            [host, selector, spot, done](bool found) {
                QWidget* view = WebView(FindWidget(host));
                if (!found || !view || !view->window()->windowHandle())
                    return done(false, QStringLiteral("no ") + selector);
                const qreal zoom = view->property("zoomFactor").toReal();
                const QPoint inside(qRound(spot->at(0).toDouble() * zoom),
                                    qRound(spot->at(1).toDouble() * zoom));
                QWindow* window = view->window()->windowHandle();
                const QPoint at = view->mapTo(view->window(), inside);
                for (const QEvent::Type type :
                     {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
                    const Qt::MouseButtons held =
                        type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton;
                    QMouseEvent event(type, at, at, window->mapToGlobal(at), button, held, Qt::NoModifier);
                    QApplication::sendEvent(window, &event);
                }
                done(true, QStringLiteral("at %1,%2").arg(at.x()).arg(at.y()));
            });
    }

    static QAbstractButton* LabelledButton(const QString& class_name, const QString& label,
                                           const QString& tip)
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (QWidget* widget : top->findChildren<QWidget*>()) {
                if (!Inherits(widget, class_name) || !widget->isVisible())
                    continue;
                const QList<QLabel*> labels = widget->findChildren<QLabel*>();
                if (std::none_of(labels.begin(), labels.end(),
                                 [&label](QLabel* l) { return l->text().contains(label); }))
                    continue;
                for (QAbstractButton* button : widget->findChildren<QAbstractButton*>())
                    if (button->isVisible() && button->toolTip() == tip)
                        return button;
            }
        }
        return nullptr;
    }

    bool Drag(const QStringList& args, QString* detail)
    {
        // A benchmark drags on the same board a thousand times: looking
        // through every widget each time would be counted as the client's.
        if (!drag_target_ || !drag_target_->isVisible() || drag_class_ != args[0]) {
            drag_target_ = FindWidget(args[0]);
            drag_class_ = args[0];
        }
        QWidget* widget = drag_target_;
        if (!widget) {
            *detail = QStringLiteral("no ") + args[0];
            return false;
        }
        const QPoint from(args[1].toInt(), args[2].toInt());
        const QPoint to(args[3].toInt(), args[4].toInt());
        SendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
        constexpr int kSteps = 8;
        for (int step = 1; step <= kSteps; ++step)
            SendMouse(widget, QEvent::MouseMove, from + (to - from) * step / kSteps, Qt::LeftButton);
        const long long released = MonotonicNs();
        SendMouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
        *detail = QStringLiteral("released=%1").arg(released);
        return true;
    }

    bool ClickAt(const QStringList& args, QString* detail)
    {
        QWidget* widget = FindWidget(args[0]);
        if (!widget) {
            *detail = QStringLiteral("no ") + args[0];
            return false;
        }
        const QPoint at(args[1].toInt(), args[2].toInt());
        SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
        SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
        return true;
    }

    bool Type(const QString& class_name, QString text, QString* detail)
    {
        QWidget* widget = FindWidget(class_name);
        if (!widget) {
            *detail = QStringLiteral("no ") + class_name;
            return false;
        }
        const bool enter = text.endsWith(QLatin1String("\\n"));
        if (enter)
            text.chop(2);
        widget->setFocus();
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &release);
        }
        if (enter) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(widget, &release);
        }
        return true;
    }

    bool Click(const QString& class_name, const QString& name, QString* detail)
    {
        QWidget* widget = FindWidget(class_name);
        if (!widget) {
            *detail = QStringLiteral("no ") + class_name;
            return false;
        }
        for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || !button->isEnabled())
                continue;
            // A text that ends in the name: buttons that show a clock before it.
            if (button->objectName() == name || button->toolTip() == name ||
                (!button->text().isEmpty() && button->text().endsWith(name))) {
                // Later: the click may open a modal question.
                QTimer::singleShot(0, button, &QAbstractButton::click);
                return true;
            }
        }
        *detail = QStringLiteral("no button ") + name;
        return false;
    }

    bool ClickRadio(const QString& class_name, int index, QString* detail)
    {
        QWidget* widget = FindWidget(class_name);
        const QList<QRadioButton*> radios =
            widget ? widget->findChildren<QRadioButton*>() : QList<QRadioButton*>();
        if (index < 0 || index >= radios.size()) {
            *detail = QStringLiteral("no radio button %1 in ").arg(index) + class_name;
            return false;
        }
        QTimer::singleShot(0, radios[index], &QAbstractButton::click);
        return true;
    }

    bool Grab(const QString& class_name, const QString& file, QString* detail)
    {
        QWidget* widget = FindWidget(class_name);
        if (!widget) {
            *detail = QStringLiteral("no ") + class_name;
            return false;
        }
        return widget->grab().save(file);
    }

    bool Shot(const QString& class_name, const QString& file, QString* detail)
    {
        QWidget* widget = FindWidget(class_name);
        if (!widget || !widget->screen()) {
            *detail = QStringLiteral("no ") + class_name;
            return false;
        }
        return widget->screen()->grabWindow(widget->winId()).save(file);
    }

    bool Texts(const QString& class_name, QString* detail)
    {
        QWidget* widget = FindWidget(class_name);
        if (!widget) {
            *detail = QStringLiteral("no ") + class_name;
            return false;
        }
        QStringList texts;
        for (QWidget* child : widget->findChildren<QWidget*>()) {
            if (auto* label = qobject_cast<QLabel*>(child))
                texts << label->text();
            else if (auto* box = qobject_cast<QComboBox*>(child))
                texts << box->currentText();
        }
        *detail = texts.join(QLatin1Char('|'));
        return true;
    }

    // Between two looks at the screen: the test cameras' noise changes.
    static constexpr int kShowMs = 300;

    void Shot(const QString& class_name, const QString& file, const Done& done)
    {
        QPointer<QWidget> widget = FindWidget(class_name);
        if (!widget || !widget->screen())
            return done(false, QStringLiteral("no ") + class_name);
        done(widget->screen()->grabWindow(widget->winId()).save(file), QString());
    }

    // Each visible tile's strip texts, then "video" when its video surface
    // shows, "picture" when the screen shows a coloured picture there and
    // "moving" when that picture changes (the test cameras' bars carry a
    // block of noise): a picture left over from a call that went does not.
    void Tiles(const QString& class_name, const Done& done)
    {
        QWidget* widget = FindWidget(class_name);
        if (!widget)
            return done(false, QStringLiteral("no ") + class_name);
        QList<QPointer<QWidget>> tiles;
        for (QWidget* tile : widget->findChildren<QWidget*>())
            if (Inherits(tile, QStringLiteral("velqo::UserWidget")) && tile->isVisible())
                tiles << tile;
        QList<QImage> first;
        for (const QPointer<QWidget>& tile : tiles)
            first << SurfaceShot(tile);
        QTimer::singleShot(kShowMs, this, [tiles, first, done] {
            QStringList states;
            for (int i = 0; i < tiles.size(); ++i) {
                if (!tiles[i])
                    continue;
                QStringList words = StripTexts(tiles[i]);
                QWidget* surface = Surface(tiles[i]);
                if (surface && surface->isVisible()) {
                    words << QStringLiteral("video");
                    const QImage second = SurfaceShot(tiles[i]);
                    if (Coloured(second))
                        words << QStringLiteral("picture");
                    if (!second.isNull() && second != first[i])
                        words << QStringLiteral("moving");
                }
                states << words.join(QLatin1Char(' '));
            }
            done(true, states.join(QLatin1Char(';')));
        });
    }

    // The render surface of a tile: the label of its video frame with a
    // native window of its own (the logo beside it is a window).
    static QWidget* Surface(QWidget* tile)
    {
        for (QLabel* label : tile->findChildren<QLabel*>())
            if (Inherits(label->parentWidget(), QStringLiteral("velqo::VideoWidget")) && !label->isWindow() &&
                label->testAttribute(Qt::WA_NativeWindow))
                return label;
        return nullptr;
    }

    static QStringList StripTexts(QWidget* tile)
    {
        QStringList words;
        for (QLabel* label : tile->findChildren<QLabel*>())
            if (!Inherits(label->parentWidget(), QStringLiteral("velqo::VideoWidget")) &&
                !label->text().isEmpty())
                words << label->text();
        return words;
    }

    static QImage SurfaceShot(QWidget* tile)
    {
        QWidget* surface = tile ? Surface(tile) : nullptr;
        if (!surface || !surface->isVisible() || !surface->screen())
            return QImage();
        return surface->screen()->grabWindow(surface->winId()).toImage();
    }

    // The test cameras' colour bars: a good share of strongly coloured
    // pixels, which the tiles' grey pictures never have.
    static bool Coloured(const QImage& shot)
    {
        if (shot.isNull())
            return false;
        qint64 coloured = 0;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2)
                coloured += QColor(shot.pixel(x, y)).hsvSaturation() > 100;
        const qint64 looked = qint64((shot.height() + 1) / 2) * ((shot.width() + 1) / 2);
        return looked > 0 && coloured * 4 > looked;
    }

    // The visible checkable buttons (board tabs, page numbers), each as its
    // text with "*" when checked, joined by ",".
    bool Checkables(const QString& class_name, QString* detail)
    {
        QWidget* widget = FindWidget(class_name);
        if (!widget) {
            *detail = QStringLiteral("no ") + class_name;
            return false;
        }
        QStringList buttons;
        for (QAbstractButton* button : widget->findChildren<QAbstractButton*>())
            if (button->isVisible() && button->isCheckable())
                buttons << button->text() + (button->isChecked() ? QStringLiteral("*") : QString());
        *detail = buttons.join(QLatin1Char(','));
        return true;
    }

    // How many widgets of the class child (a class name, inherited ones
    // too) the widget shows.
    bool Count(const QString& class_name, const QString& child, QString* detail)
    {
        QWidget* widget = FindWidget(class_name);
        if (!widget) {
            *detail = QStringLiteral("no ") + class_name;
            return false;
        }
        int count = 0;
        for (QWidget* found : widget->findChildren<QWidget*>())
            count += Inherits(found, child) && found->isVisibleTo(widget);
        *detail = QString::number(count);
        return true;
    }

    bool CallPresenter(const QString& class_name, const QString& slot, const QStringList& args,
                       QString* detail)
    {
        QWidget* found = FindWidget(class_name, false);
        velqo::Presenter* presenter = nullptr;
        // Dialogs and panels (the classroom windows) keep their presenters alike.
        if (auto* dialog = qobject_cast<velqo::Dialog*>(found))
            presenter = dialog->GetPresenter();
        else if (auto* panel = qobject_cast<velqo::Widget*>(found))
            presenter = panel->GetPresenter();
        if (!presenter) {
            *detail = QStringLiteral("no presenter of ") + class_name;
            return false;
        }
        return CallSlot(presenter, slot, args, detail);
    }

    // Queued: a slot that asks a question runs its own loop.
    bool CallSlot(QObject* target, const QString& slot, const QStringList& args, QString* detail)
    {
        if (!target) {
            *detail = QStringLiteral("nothing to call ") + slot + QStringLiteral(" on");
            return false;
        }
        QGenericArgument values[3];
        QVariant held[3];
        for (int i = 0; i < args.size() && i < 3; ++i) {
            held[i] = Argument(args[i]);
            values[i] = QGenericArgument(held[i].typeName(), held[i].constData());
        }
        return QMetaObject::invokeMethod(target, slot.toLatin1().constData(), Qt::QueuedConnection, values[0],
                                         values[1], values[2]);
    }

    QSocketNotifier input_;
    std::string pending_;
    bool busy_ = false;
    // Class name → result, or -1 to run the dialog for real.
    QMap<QString, int> answers_;
    QString chosen_file_;
    // The widget the last drag went to, by its class path.
    QPointer<QWidget> drag_target_;
    QString drag_class_;
};

void StartDriver()
{
    // Only the client's own process: programs it starts inherit the preload.
    if (!QCoreApplication::applicationFilePath().endsWith(QLatin1String("/mirolan")) ||
        !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    new Driver();
    const QString first_paint = qEnvironmentVariable("MIROLAN_DRIVER_FIRST_PAINT");
    if (!first_paint.isEmpty())
        new velqo::test::FirstPaintWatch(
            first_paint, [](long long painted) { Say(QStringLiteral("first-paint %1").arg(painted)); });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriver)
