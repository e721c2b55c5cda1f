/*
 * Shows a rich-text list of likely causes of a sound fault and turns the user's answer into a
 * signal. The constructor builds all child widgets once, and SetStudentStyle later recolours the
 * same widgets. Clicks reach OnButtonBoxClicked through the button box, where the standard button
 * Ok stands for testing again and Cancel for going on. The widget keeps no test state of its own.
 */
#include "mirolan/devicetest/audio_test_prompt_widget.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "mirolan/constants/style_sheets.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velqo {

namespace {

// The string is built at the first call and lives until the program ends, so handing out a
// reference is sound.
const QString& TroubleCauses()
{
    static const QString kCauses = QStringLiteral(
        "<p style='margin:5px'> 1.未检测到可用设备或设备异常,<font color = #f91f55>请尝试重新拔插</font>"
        "耳机，扬声器，</p> <p style='margin:5px'>或则<font color = #f91f55>选择新设备</font>重新检测。</p> "
        "<p style='margin:6px'>2.如果设备被杀毒软件阻止，请选择允许使用。</p> <p style='margin:5px'>"
        "3.可以尝试重新启动电脑。</p> <p style='margin:5px'> 4.如果没有解决，可以联系我们的技术支持提供帮助。</p>");
    return kCauses;
}

// The title line in red, the cause list in the given colour.
QString TroubleText(const char* list_color)
{
    // One arg call with three values fills the placeholders in a single pass, so inserted text is
    // not scanned again. The colour in %2 reaches only the parts of the list without a font tag of
    // their own; the red words stay red.
    return QStringLiteral(
               "<p style='margin:5px'> <font color = #f91f55>%1</font></p><font color = %2>%3</font>")
        .arg(QStringLiteral("您的声音有异常，可能是"), QLatin1String(list_color), TroubleCauses());
}

}  // namespace

AudioTestPromptWidget::AudioTestPromptWidget(QWidget* parent) : QWidget(parent)
{
    CreateWidgets();
}

void AudioTestPromptWidget::CreateWidgets()
{
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPixelSize(12);
    setFont(font);

    icon_label_ = new QLabel(this);
    icon_label_->setFixedSize(44, 44);
    icon_label_->setStyleSheet(QStringLiteral("background-image: url(%1);border: 0px")
                                   .arg(UiDirectoryManager()->GetSkinsDirPath() +
                                        QStringLiteral("/default/DeviceTestForm/notify_warn.png")));

    text_label_ = new QLabel(this);
    text_label_->setFont(font);
    text_label_->setText(TroubleText("#535353"));
    text_label_->setStyleSheet(QStringLiteral("color:#5e85c8;"));

    button_box_ = new QDialogButtonBox(this);
    // The box places its buttons by role, in the order of the platform's style, not in the order
    // written here.
    button_box_->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Ignore |
                                    QDialogButtonBox::Cancel);
    QPushButton* recheck = button_box_->button(QDialogButtonBox::Ok);
    QPushButton* next = button_box_->button(QDialogButtonBox::Cancel);
    recheck->setText(QStringLiteral("重新检测"));
    next->setText(QStringLiteral("下一项"));
    for (QPushButton* button : {recheck, next}) {
        button->setFixedSize(100, 32);
        // Some desktop styles put a picture on standard buttons; these show text only.
        button->setIcon(QIcon());
        button->setStyleSheet(QSS_PUSHBUTTON_BLUE);
    }
    // Ignore only keeps the two buttons 10 px apart.
    QPushButton* spacer = button_box_->button(QDialogButtonBox::Ignore);
    spacer->setStyleSheet(QStringLiteral("border:none;"));
    spacer->setFixedWidth(10);
    spacer->setText(QString());

    auto* row = new QHBoxLayout;
    row->addWidget(icon_label_, 0, Qt::AlignTop);
    row->addWidget(text_label_);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(20);
    column->addLayout(row);
    column->addWidget(button_box_, 0, Qt::AlignHCenter);
    column->addStretch();
    setStyleSheet(QStringLiteral("background-color:white;"));

    // Connected to clicked and not to accepted, because Qt gives Ignore the accept role too: a
    // click on the spacer would then count as Ok.
    connect(button_box_, &QDialogButtonBox::clicked, this, &AudioTestPromptWidget::OnButtonBoxClicked);
}

void AudioTestPromptWidget::OnButtonBoxClicked(QAbstractButton* buttton)
{
    switch (button_box_->standardButton(buttton)) {
        case QDialogButtonBox::Ok:
            emit sigAudioTest();
            break;
        case QDialogButtonBox::Cancel:
            emit sigNextTest();
            break;
        // The spacer is a real button, so a click on it ends up here and has no effect.
        default:
            break;
    }
}

// The list colour is part of the HTML, so the text is set again; a style sheet alone would not
// change it.
void AudioTestPromptWidget::SetStudentStyle()
{
    const QString style = QStringLiteral(
        "QPushButton{font-family:'Microsoft YaHei';font-size:12px;color:#ffffff;background-color: "
        "#e94f63;border-radius: 4px;}QPushButton:hover{background-color:#ed7278;}QPushButton:pressed{"
        "background-color:#bd3748;}");
    button_box_->button(QDialogButtonBox::Ok)->setStyleSheet(style);
    button_box_->button(QDialogButtonBox::Cancel)->setStyleSheet(style);
    text_label_->setText(TroubleText("#746568"));
}

}  // namespace velqo
