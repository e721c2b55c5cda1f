/*
 * Lists facts about the participant's machine, one label for each row of a fixed table.
 * InitializeWindow creates the labels in table order, and SetComputerInfo later fills each one
 * from the JSON field its row names. The two are matched by index alone, so InitializeWindow must
 * run exactly once: a second run would add labels that have no row.
 */
#include "mirolan/support/remote_device_info_widget.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace velqo {

namespace {

struct InfoLine {
    const char* caption;
    const char* key;
};

const InfoLine kLines[] = {
    {"IP地址: ", "ipaddr"},
    {"运营商: ", "netsrv"},
    {"操作系统: ", "os"},
    {"CPU: ", "cpu"},
    {"内存: ", "mem"},
    {"主板: ", "mainboard"},
    {"客户端版本号: ", "client_version"},
};

}  // namespace

RemoteDeviceInfoWidget::RemoteDeviceInfoWidget(QWidget* parent) : Widget(parent) {}

bool RemoteDeviceInfoWidget::InitializeWindow()
{
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    layout->setSpacing(20);
    layout->addSpacing(30);
    for (size_t i = 0; i < std::size(kLines); ++i) {
        auto* label = new QLabel(this);
        // The label has no text yet, so even the captions appear only once a machine-info text has
        // been accepted.
        label->setFont(QFont(QStringLiteral("Microsoft Yahei"), 11));
        // Values come from the participant's machine: never markup.
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
        labels_.append(label);
    }
    return true;
}

void RemoteDeviceInfoWidget::SetComputerInfo(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject info = document.object();
    for (int i = 0; i < labels_.size(); ++i) {
        const InfoLine& line = kLines[i];
        // A field that is missing or not a string reads as empty, leaving just the caption, so no
        // value from an earlier text remains.
        labels_[i]->setText(QString::fromUtf8(line.caption) + info.value(QLatin1String(line.key)).toString());
    }
}

void RemoteDeviceInfoWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

}  // namespace velqo
