#pragma once

#include <QObject>

class QKeyEvent;

namespace velqo {

// Switches the keyboard filter on: from then on the application's windows
// no longer see the keys that leave or close a window (the Super/Meta key
// and its chords, Alt+Tab, Alt+Esc, Alt+F4, Ctrl+Esc). Typing, chat
// included, goes on. False without an application object or when called
// off the application's thread; true when the filter is on afterwards.
bool InstallKeyboardFilterHook();
// True while the filter is on.
bool IsInstalledKeyboardFilterHook();
// Switches the filter off; true when it was on.
bool UninstallKeyboardFilterHook();

// The filter itself, installed on the application object.
class KeyboardFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The keys the filter holds back.
    static bool IsHeldBack(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace velqo
