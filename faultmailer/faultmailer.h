#pragma once

#include <QMainWindow>

namespace velqo {

// A designer-made main window ("FaultmailerClass", title "Faultmailer")
// that the sender's flow never creates; its window is FaultmailerMainWindow.
class Faultmailer : public QMainWindow {
    Q_OBJECT
public:
    explicit Faultmailer(QWidget* parent = nullptr);
};

}  // namespace velqo
