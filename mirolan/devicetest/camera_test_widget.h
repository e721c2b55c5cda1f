#pragma once

#include "mirolan/devicetest/device_test_engine.h"

#include <QFrame>
#include <QString>
#include <QWidget>

#include <memory>

class QComboBox;
class QIntValidator;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace velqo {

class ToolTipWidget;

// Page 3 of the device-test wizard: the camera test. The engine draws the
// chosen camera into a small preview; the user answers whether a picture is
// seen. "不能", or no camera, shows the trouble page with a help tip.
class CameraTestWidget : public QWidget {
    Q_OBJECT
public:
    explicit CameraTestWidget(QWidget* parent = nullptr);
    ~CameraTestWidget() override;

    void LoadDevices();
    void EmitCameraList();
    void EnableTest(bool enable);
    bool SelectCamera(const QString& id);
    void SetStudentStyle();
    bool IsTestOk() const { return test_ok_; }
    bool IsTesting() const { return testing_; }

    QComboBox* GetDeviceCombo() const { return device_combo_; }
    QStackedWidget* GetStack() const { return stack_; }
    // The engine renders the chosen camera into this native window.
    QWidget* GetPreview() const { return preview_; }
    QLabel* GetHelpIcon() const { return help_icon_; }
    ToolTipWidget* GetHelpTip() const { return help_tip_.get(); }

signals:
    void SigReCheck();
    void SigNextCheck();
    void SigWarn(bool show);
    void SigTestResult(bool test_ok, QString info);
    void SigCameraList(QString msg);

public slots:
    void OnCameraCurrentIndexChanged(int index);
    void OnRecheck();
    void OnNextcheck();
    void OnCameraEnable();
    void OnCameraDisEnable();
    // Nothing is connected to it.
    void OnPrettyOptionWidgetShow();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void CreateWidgets();
    QFrame* CreatePreviewPage();
    QFrame* CreateTroublePage();
    void ShowPage(int index);
    void StartPreview();
    void StopPreview();
    QString Skin(const char* relative) const;

    QComboBox* device_combo_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QFrame* trouble_page_ = nullptr;
    QFrame* preview_page_ = nullptr;
    QFrame* preview_ = nullptr;
    QLabel* trouble_title_ = nullptr;
    QLabel* hints_[4] = {};
    QLabel* question_label_ = nullptr;
    QLabel* device_label_ = nullptr;
    QPushButton* recheck_button_ = nullptr;
    QPushButton* next_button_ = nullptr;
    QPushButton* yes_button_ = nullptr;
    QPushButton* no_button_ = nullptr;
    DeviceNames devices_;
    QString skins_dir_;
    QLabel* help_icon_ = nullptr;
    // A top-level window of its own, kept by the page.
    std::unique_ptr<ToolTipWidget> help_tip_;
    QIntValidator* validator_ = nullptr;
    int cursor_pos_ = 0;
    bool testing_ = false;
    bool trouble_ = false;
    bool test_ok_ = false;
};

}  // namespace velqo
