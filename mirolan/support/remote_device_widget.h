/*
 * Declares a two-page window and the strip of buttons beside it. The strip reports a chosen page
 * as an index through TurnPage, and the window offers OnTurnPage as a slot for such an index; the
 * pages themselves sit in one stacked widget.
 */
#pragma once

#include "libuiparts/widget.h"

#include <QColor>
#include <QString>

class QStackedWidget;
class QVBoxLayout;
class QHBoxLayout;

namespace velqo {

class DeviceInfoMessenger;
class RemoteDeviceAdjustWidget;
class RemoteDeviceInfoWidget;

// The vertical page buttons of the remote device window.
class RemoteDeviceToolbarWidget : public Widget {
    Q_OBJECT
public:
    explicit RemoteDeviceToolbarWidget(QWidget* parent = nullptr);

    bool InitializeWindow() override;
    // Only stores the colour and requests no repaint, so a strip already on screen is not redrawn
    // by this call.
    void SetBackgroundColor(const QColor& color) { background_ = color; }

signals:
    void TurnPage(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* layout_ = nullptr;
    QColor background_{66, 72, 94};
};

// The page buttons beside the two pages: machine information (0) and the
// device lists (1).
class RemoteDeviceWidget : public Widget {
    Q_OBJECT
public:
    explicit RemoteDeviceWidget(QWidget* parent = nullptr);

    bool InitializeWindow() override;

    void SetNotifyMsgManager(DeviceInfoMessenger* messenger);
    void SetUserId(const QString& id);
    void SetDeviceInfo(const QString& text);
    void SetComputerInfo(const QString& text);
    QString GetUserId() const;

    // The page getters return the members as they are, and these start as null, so a caller must
    // allow for null.
    RemoteDeviceInfoWidget* InfoPage() const { return info_page_; }
    RemoteDeviceAdjustWidget* AdjustPage() const { return adjust_page_; }
    QStackedWidget* Pages() const { return pages_; }

public slots:
    void OnTurnPage(int index);

private:
    RemoteDeviceToolbarWidget* toolbar_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    RemoteDeviceInfoWidget* info_page_ = nullptr;
    RemoteDeviceAdjustWidget* adjust_page_ = nullptr;
    QHBoxLayout* layout_ = nullptr;
};

}  // namespace velqo
