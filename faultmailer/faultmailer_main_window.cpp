/*
 * Shows the error report window, packs the crash folder in the background and, once the user
 * confirms, uploads the archive and restarts the client. The token and folders are set first;
 * InitializeWindow then builds the widgets and starts the packing thread. When that thread reports
 * back, OnCompressComplete keeps the archive path and enables the button, whose click leads
 * through OnSendButton to the upload, the restart and the close. The slots use widgets that InitUI
 * creates, so InitUI has to run before the thread starts.
 */
#include "faultmailer/faultmailer_main_window.h"

#include "faultmailer/compress_thread.h"
#include "faultmailer/upload_address.h"
#include "faultmailer/upload_file_response.h"
#include "libbedrock/detached_start.h"
#include "libbedrock/directory_manager.h"
#include "libbedrock/program_names.h"
#include "libcomms/http_method_connects.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

// Resources of a static library are registered by hand, outside any namespace.
static void RegisterFaultmailerResources()
{
    // A static local runs its initializer once, however many windows are made.
    static const bool registered = [] {
        Q_INIT_RESOURCE(faultmailer);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace velqo {

namespace {

// Qt::Dialog, Qt::WindowCloseButtonHint and the flag bit 0x100000.
const Qt::WindowFlags kWindowFlags(0x08100003);
constexpr int kWidth = 385;
constexpr int kHeight = 420;

QFont WindowFont()
{
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPointSize(10);
    return font;
}

QCheckBox* MakeCheckBox(const QString& text, bool checked, const char* name)
{
    auto* box = new QCheckBox(text);
    box->setChecked(checked);
    box->setObjectName(QLatin1String(name));
    return box;
}

}  // namespace

FaultmailerMainWindow::FaultmailerMainWindow(QWidget* parent) : QWidget(parent) {}

FaultmailerMainWindow::~FaultmailerMainWindow()
{
    // Null when InitializeWindow never ran.
    if (!compress_thread_)
        return;
    // Destroying a QThread that still runs aborts the program, so the destructor blocks until
    // packing is done. The thread has no parent and is deleted by hand.
    compress_thread_->wait();
    delete compress_thread_;
}

void FaultmailerMainWindow::SetToken(const QString& token)
{
    token_ = token;
}

QString FaultmailerMainWindow::GetToken() const
{
    return token_;
}

void FaultmailerMainWindow::SetProgramFolder(const QString& folder)
{
    program_folder_ = folder;
}

void FaultmailerMainWindow::SetCrashFolder(const QString& folder)
{
    crash_folder_ = folder;
}

bool FaultmailerMainWindow::InitializeWindow()
{
    // A folder given through SetProgramFolder is kept. An empty crash folder needs no such step,
    // as CompressThread replaces it itself.
    if (program_folder_.isEmpty())
        program_folder_ = DirectoryManagerImpl().GetApplicationDirPath();
    InitUI();
    compress_thread_ = new CompressThread(crash_folder_);
    // Connected before the start, so that even a quick packing is heard. The signal comes from the
    // worker thread while the window lives in the user-interface thread, so Qt queues the call and
    // the slot may touch widgets.
    connect(compress_thread_, &CompressThread::CompressComplete, this,
            &FaultmailerMainWindow::OnCompressComplete);
    compress_thread_->start();
    return true;
}

void FaultmailerMainWindow::InitUI()
{
    RegisterFaultmailerResources();
    setFont(WindowFont());
    setWindowFlags(kWindowFlags);
    setFixedSize(kWidth, kHeight);
    setWindowIcon(QIcon(QStringLiteral(":/Faultmailer/faultmailer")));
    setWindowTitle(QStringLiteral("错误报告"));

    main_layout_ = new QVBoxLayout;
    main_layout_->addLayout(MakeTopRow());
    main_layout_->addWidget(new QLabel(QStringLiteral("错误号：3D6DFDH75HFASSda909adi334")));
    send_report_box_ = MakeCheckBox(QStringLiteral("发送错误报告"), true, "sendReportBox");
    restart_box_ = MakeCheckBox(QStringLiteral("重启程序"), true, "restartBox");
    help_box_ = MakeCheckBox(QStringLiteral("我愿意协助Mirolan解决此问题"), false, "helpBox");
    main_layout_->addWidget(send_report_box_);
    main_layout_->addWidget(restart_box_);
    main_layout_->addWidget(help_box_);
    main_layout_->addWidget(new QLabel(QStringLiteral("这个问题是如何出现的？")));
    description_edit_ = new QTextEdit;
    description_edit_->setObjectName(QStringLiteral("descriptionEdit"));
    description_edit_->setFixedHeight(110);
    description_edit_->setPlaceholderText(QStringLiteral("写下您看到的现象"));
    main_layout_->addWidget(description_edit_);
    main_layout_->addLayout(MakeBottomRow());
    // The widgets were made without a parent; setting the layout makes the window their parent,
    // and they are freed with it.
    setLayout(main_layout_);
}

QLayout* FaultmailerMainWindow::MakeTopRow()
{
    auto* row = new QHBoxLayout;
    row->setAlignment(Qt::AlignVCenter);
    auto* warning = new QLabel;
    warning->setFixedSize(70, 60);
    warning->setPixmap(QPixmap(QStringLiteral(":/Faultmailer/warning")));
    row->addWidget(warning);
    auto* apology = new QLabel(
        QStringLiteral("Mirolan遇到未知错误，我们对此引起的不便表示抱歉。我们已经产生了一个关于此错误的报告，"
                       "我们希望您发送此报告给我们以改善Mirolan的质量。"));
    apology->setWordWrap(true);
    row->addWidget(apology);
    return row;
}

QLayout* FaultmailerMainWindow::MakeBottomRow()
{
    auto* row = new QHBoxLayout;
    notice_label_ = new QLabel(QStringLiteral("正在准备数据，请勿关闭！"));
    notice_label_->setObjectName(QStringLiteral("noticeLabel"));
    row->addWidget(notice_label_);
    row->addStretch();
    confirm_button_ = new QPushButton(QStringLiteral("确定"));
    confirm_button_->setObjectName(QStringLiteral("confirmButton"));
    confirm_button_->setFixedSize(100, 30);
    // Off until OnCompressComplete, because there is no archive path to upload before that.
    // Restarting through this button waits for the packing as well.
    confirm_button_->setEnabled(false);
    connect(confirm_button_, &QPushButton::clicked, this, &FaultmailerMainWindow::OnSendButton);
    row->addWidget(confirm_button_);
    return row;
}

// Called after a failed packing too, so the user can still confirm and have the client restarted.
void FaultmailerMainWindow::OnCompressComplete(QString zip_file_name)
{
    zip_file_name_ = zip_file_name;
    notice_label_->hide();
    confirm_button_->setEnabled(true);
}

void FaultmailerMainWindow::OnSendButton()
{
    // Upload returns once the request is over or was skipped, so the restart and the close come
    // after it. A skipped upload does not hold them back.
    if (send_report_box_->isChecked())
        Upload();
    // Closed by the user while the upload ran: leave it at that.
    if (!isVisible())
        return;
    if (restart_box_->isChecked())
        RestartClient();
    close();
}

void FaultmailerMainWindow::Upload()
{
    if (token_.isEmpty()) {
        qDebug() << "GetToken() empty";
        return;
    }
    // The address is read from the configuration file at each upload, not kept from the start.
    const std::string url = CrashUploadUrl(program_folder_ + QStringLiteral("/mirolan.cfg"));
    if (url.empty()) {
        qDebug() << "no upload address in mirolan.cfg";
        return;
    }
    // The window keeps painting while the request waits in a local loop;
    // the button stays off so the report goes once.
    confirm_button_->setEnabled(false);
    notice_label_->show();
    HttpUploadFileConnect request(url, zip_file_name_.toStdWString());
    // The form field "file" carries the whole local path of the archive, not just its last part;
    // both values go as UTF-8.
    request.addArg(HttpUploadFileConnect::Args{{"file", zip_file_name_.toUtf8().toStdString()},
                                               {"token", token_.toUtf8().toStdString()}});
    request.setRespCallback(new UploadFileResponse);
    request.setFilePath(zip_file_name_.toStdWString());
    request.connect();
    notice_label_->hide();
    confirm_button_->setEnabled(true);
}

void FaultmailerMainWindow::RestartClient()
{
    const QString client = program_folder_ + QLatin1Char('/') + QLatin1String(program_names::kClient);
    // The crash handler starts this program in the crashed client's working folder, so passing on
    // the current one lets the new client run where the old one did.
    StartDetached(client, QStringList(), QDir::currentPath());
}

}  // namespace velqo
