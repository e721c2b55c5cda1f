#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;
class QVBoxLayout;

namespace velqo {

class CompressThread;

// The apology window: packs the crash folder as it opens and, on "确定",
// sends the archive when "发送错误报告" is ticked, starts the client again
// when "重启程序" is ticked, and closes.
class FaultmailerMainWindow : public QWidget {
    Q_OBJECT
public:
    explicit FaultmailerMainWindow(QWidget* parent = nullptr);
    // Waits for a packing still under way, so no archive is left half written.
    ~FaultmailerMainWindow() override;

    void SetToken(const QString& token);
    QString GetToken() const;

    // Builds the window and starts packing.
    virtual bool InitializeWindow();

    // Where the client and "mirolan.cfg" are found: the program folder
    // unless set. Call before InitializeWindow.
    void SetProgramFolder(const QString& folder);
    // The folder to pack: the per-user crash folder unless set. Call before
    // InitializeWindow.
    void SetCrashFolder(const QString& folder);

    CompressThread* Compressor() const { return compress_thread_; }

public slots:
    void OnSendButton();
    void OnCompressComplete(QString zip_file_name);

private:
    void InitUI();
    QLayout* MakeTopRow();
    QLayout* MakeBottomRow();
    void Upload();
    void RestartClient();

    CompressThread* compress_thread_ = nullptr;
    QCheckBox* send_report_box_ = nullptr;
    QCheckBox* restart_box_ = nullptr;
    QCheckBox* help_box_ = nullptr;
    QTextEdit* description_edit_ = nullptr;
    QPushButton* confirm_button_ = nullptr;
    QVBoxLayout* main_layout_ = nullptr;
    QLabel* notice_label_ = nullptr;
    QString token_;
    QString zip_file_name_;
    QString program_folder_;
    QString crash_folder_;
};

}  // namespace velqo
