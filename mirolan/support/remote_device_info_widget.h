#pragma once

#include "libuiparts/widget.h"

#include <QList>

class QLabel;

namespace velqo {

// Page 0 of the remote device window: the participant's machine.
class RemoteDeviceInfoWidget : public Widget {
    Q_OBJECT
public:
    explicit RemoteDeviceInfoWidget(QWidget* parent = nullptr);

    bool InitializeWindow() override;
    // A machine-info text; text that is no JSON object changes nothing.
    void SetComputerInfo(const QString& text);

    // The seven labels, in their order on the page.
    const QList<QLabel*>& Labels() const { return labels_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QLabel*> labels_;
};

}  // namespace velqo
