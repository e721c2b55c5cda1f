#pragma once

#include <QDialog>

class QVBoxLayout;

namespace velqo {

// A plain dialog that stacks the widgets it is given.
class WebDialog : public QDialog {
    Q_OBJECT
public:
    explicit WebDialog(QWidget* parent = nullptr);
    ~WebDialog() override;

    void setWebSize(int width, int height);
    void webDialogAddWidget(QWidget* widget, int stretch);

private:
    QVBoxLayout* layout_ = nullptr;
};

}  // namespace velqo
