#pragma once

#include <QWidget>

namespace velqo {

// A translucent dark sheet over the whole primary screen, laid behind a
// window that wants the rest of the desktop dimmed.
class BackDropWidget : public QWidget {
    Q_OBJECT
public:
    BackDropWidget();
};

}  // namespace velqo
