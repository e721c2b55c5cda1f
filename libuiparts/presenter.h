#pragma once

#include <QObject>

class QWidget;

namespace velqo {

class Model;

// Logic of a window. A derived presenter creates its view and model in
// Initialize and links them; the base owns neither.
class Presenter : public QObject {
    Q_OBJECT
public:
    Presenter();
    ~Presenter() override;

    // Derived presenters build and link their view and model here.
    virtual bool Initialize();

    QWidget* GetView();
    void SetView(QWidget* view);
    Model* GetModel();
    void SetModel(Model* model);

private:
    QWidget* view_ = nullptr;
    Model* model_ = nullptr;
};

}  // namespace velqo
