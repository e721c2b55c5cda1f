#pragma once

#include <QMainWindow>

namespace velqo {

// A designer-made main window ("UpdateClass", title "Update") that the
// updater's flow never creates; its windows are the UpdateMainWindow family.
class Update : public QMainWindow {
    Q_OBJECT
public:
    explicit Update(QWidget* parent = nullptr);
};

}  // namespace velqo
