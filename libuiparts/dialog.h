#pragma once

#include <QDialog>
#include <QString>

namespace velqo {

class Presenter;

// Base of the top-level windows and root of the frameless family. Derived
// windows build their controls in InitializeWindow, called once by the
// creating code before the window is shown.
class Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Dialog(QWidget* parent = nullptr);

    virtual bool InitializeWindow();
    virtual QString GetApplicationDirPath();
    // Follows an overridden GetApplicationDirPath.
    virtual QString GetSkinsDirPath();

    Presenter* GetPresenter();
    void SetPresenter(Presenter* presenter);

protected:
    // Space, Escape, Return and Enter are swallowed: the windows close and
    // confirm only through their own buttons.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString application_dir_;
    Presenter* presenter_ = nullptr;
};

}  // namespace velqo
