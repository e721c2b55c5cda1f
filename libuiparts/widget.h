#pragma once

#include <QString>
#include <QWidget>

namespace velqo {

class Presenter;

// Base of the panels that sit inside other windows. Derived panels build
// their controls in InitializeWindow, which the creating code calls once.
class Widget : public QWidget {
    Q_OBJECT
public:
    explicit Widget(QWidget* parent = nullptr);

    virtual bool InitializeWindow();
    virtual QString GetApplicationDirPath();
    // Follows an overridden GetApplicationDirPath.
    virtual QString GetSkinsDirPath();

    Presenter* GetPresenter();
    void SetPresenter(Presenter* presenter);

protected:
    // Escape is left to the parent (a dialog holding this panel closes).
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString application_dir_;
    Presenter* presenter_ = nullptr;
};

}  // namespace velqo
