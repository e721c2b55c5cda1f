#pragma once

#include "libuiparts/move_widget.h"

#include <QString>

class QFrame;
class QGridLayout;
class QPushButton;
class QVBoxLayout;

namespace velqo {

// The notice shown when help is asked for again while the earlier request
// still waits for support. Run modally; it ends with QMessageBox::Abort
// (withdraw), QMessageBox::Retry (request again) or QMessageBox::Close.
class RemoteNotifyWidget : public MoveWidget {
    Q_OBJECT
public:
    explicit RemoteNotifyWidget(QWidget* parent = nullptr);

signals:
    void SigCancelRemoteHelp();
    void SigRetryRemoteHelp();

public slots:
    void OnBtnCancelClicked(bool bchecked);
    void OnBtnRetryClicked(bool bchecked);
    void OnExit();

private:
    void InitUI();

    QString skins_;
    QPushButton* cancel_button_ = nullptr;
    QPushButton* retry_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QFrame* main_frame_ = nullptr;
    QVBoxLayout* outer_layout_ = nullptr;
};

}  // namespace velqo
