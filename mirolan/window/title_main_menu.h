#pragma once

#include "libuiparts/menu.h"

namespace velqo {

// The drop-down of the student's "more" button: feedback, about, sign out.
class TitleMainMenu : public Menu {
    Q_OBJECT
public:
    explicit TitleMainMenu(QWidget* parent = nullptr);
    ~TitleMainMenu() override;

    // Builds the look and the three entries; called once.
    virtual bool InitializeWindow();

signals:
    void Feedback();
    void AboutUs();
    void LogOut();
};

}  // namespace velqo
