#pragma once

#include "libuiparts/move_widget.h"

#include <QPixmap>

class QLabel;

namespace velqo {

class ImagePushButton;

// The modal network-error dialog of the classroom: a warning, the advice
// to check the network and "再试一次", which raises SigNetworkReconnect and
// accepts the dialog. Closing it rejects it without raising anything.
class NetworkReconnectWidget : public MoveWidget {
    Q_OBJECT
public:
    // Role 1 gets the student look, every other value the teacher look.
    explicit NetworkReconnectWidget(int role, QWidget* parent = nullptr);
    ~NetworkReconnectWidget() override;

    QString GetSkinsDirPath() override;

    static QString ButtonStyleSheet(int role);
    // Runs the dialog modally: true when the user asked to try again. The
    // classroom's reconnect prompt.
    static bool Ask(QWidget* parent, int role);
    // Closes the dialog Ask runs, if any (Ask then returns false): the
    // lesson connected again by itself.
    static void Dismiss();

    QLabel* GetTitleLabel() const { return title_; }
    QLabel* GetWarningIcon() const { return warning_; }
    ImagePushButton* GetCloseButton() const { return close_; }
    const QPixmap& GetTitleBand() const { return band_; }

signals:
    void SigNetworkReconnect();

public slots:
    void OnNetworkReconect();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLayout* BuildTitleRow();
    QLayout* BuildMessageRow();
    QWidget* BuildRetryButton();

    QPixmap band_;
    QLabel* warning_ = nullptr;
    QLabel* title_ = nullptr;
    ImagePushButton* close_ = nullptr;
    int role_ = 0;
};

}  // namespace velqo
