// A small floating strip with three lesson actions: authorise the peer to
// draw, extend the lesson, ask to become the speaker. The drawing tool bar
// carries the same actions; this strip is a stand-alone alternative that a
// window may pop up beside a companion widget.
#pragma once

#include "libuiparts/broad_side_widget.h"

#include <QString>

class QCheckBox;
class QHBoxLayout;
class QPushButton;

namespace velqo {

class ToolMenuWidget : public BroadSideWidget {
    Q_OBJECT
public:
    static constexpr int kWideWidth = 219;
    static constexpr int kNarrowWidth = 115;
    static constexpr int kHeight = 40;

    // companion counts as inside the strip for the pointer check.
    ToolMenuWidget(QWidget* companion, QDialog* parent = nullptr);
    ~ToolMenuWidget() override;

    void SetAuthorizeEnabled(bool enabled);
    void SetDelayEnabled(bool enabled);
    void SetRequestSpeakEnabled(bool enabled);
    // Without the delay button the strip narrows and takes its narrow
    // background.
    void SetDelayVisible(bool show);

    QCheckBox* GetAuthorizeCheckBox() const { return authorize_; }
    QPushButton* GetDelayButton() const { return delay_; }
    QPushButton* GetRequestSpeakButton() const { return request_speak_; }
    QHBoxLayout* GetLayout() const { return layout_; }

signals:
    // Every click of the check box, whatever its new state.
    void sigAuthorized();
    void sigDelayCourse();
    void sigRequestSpeak();
    // Kept for callers that connect to it; never emitted.
    void ChooseChanged(int index);

private:
    void InitUI();
    QString ImagePath(const QString& name) const;
    void SetBackground(const QString& picture);

    QHBoxLayout* layout_ = nullptr;
    QCheckBox* authorize_ = nullptr;
    QPushButton* delay_ = nullptr;
    QPushButton* request_speak_ = nullptr;
    QString skins_dir_;
};

}  // namespace velqo
