#pragma once

#include "mirolan/session/login_widget_ex.h"

namespace velqo {

// The student's login window: its own skin folder and look; its size
// follows its background picture.
class StudentLoginWidget : public LoginWidgetEx {
    Q_OBJECT
public:
    explicit StudentLoginWidget(QWidget* parent = nullptr);

    bool InitializeWindow() override;
    QString GetSkinsDirPath() override;

private:
    void BuildStudentLayout();
};

}  // namespace velqo
