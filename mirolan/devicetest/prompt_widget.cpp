/*
 * Shows the static start page: a heading, four things to prepare and a start button. It keeps no
 * state; a press of the button is only passed on as sigButtonClicked, and the receiver decides
 * what follows.
 */
#include "mirolan/devicetest/prompt_widget.h"

#include "mirolan/constants/style_sheets.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velqo {

namespace {

QFont YaheiFont(int pixel_size)
{
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPixelSize(pixel_size);
    return font;
}

}  // namespace

PromptWidget::PromptWidget(QWidget* parent) : QWidget(parent)
{
    CreateWidgets();
}

void PromptWidget::CreateWidgets()
{
    setFont(YaheiFont(14));

    title_label_ = new QLabel(this);
    title_label_->setFont(YaheiFont(14));
    title_label_->setText(QStringLiteral("%1").arg(QStringLiteral("请您在检测前做好如下准备:")));
    title_label_->setStyleSheet(QStringLiteral("color:#5e85c8;"));

    text_label_ = new QLabel(this);
    text_label_->setFont(YaheiFont(12));
    // The <br> tags make QLabel treat the text as rich text, where a plain newline would count as
    // a space; new lines must therefore also be written as <br>.
    text_label_->setText(QStringLiteral("%1").arg(
        QStringLiteral("<br> 1.保证您的网络连接正常。<br><br> 2.打开您的摄像头。<br><br> "
                       "3.插好耳机并佩戴,或者打开电脑的扬声器。<br><br> 4.请插好您的麦克风。")));
    text_label_->setStyleSheet(QStringLiteral("color:#5e85c8;"));

    start_button_ = new QPushButton(this);
    start_button_->setFixedSize(100, 32);
    start_button_->setStyleSheet(QSS_PUSHBUTTON_BLUE);
    start_button_->setText(QStringLiteral("开始检测"));

    auto* column = new QVBoxLayout;
    // These 40 px come on top of the default margins of page_layout, which holds this column.
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(0);
    column->addWidget(title_label_);
    column->addWidget(text_label_);
    column->addSpacing(30);
    column->addWidget(start_button_, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    // Spare height gathers below the button, so the contents stay together at the top.
    column->addStretch();

    auto* page_layout = new QVBoxLayout(this);
    page_layout->addLayout(column);
    setStyleSheet(QStringLiteral("background-color:white;"));

    connect(start_button_, &QPushButton::clicked, this, &PromptWidget::sigButtonClicked);
}

// Changes colours through the style sheets only; the button keeps its 100 x 32 size and its
// connection. Needs the widgets from CreateWidgets, which the constructor has already run.
void PromptWidget::SetStudentStyle()
{
    title_label_->setStyleSheet(QStringLiteral("color:#746568;"));
    text_label_->setStyleSheet(QStringLiteral("color:#746568;"));
    start_button_->setStyleSheet(QStringLiteral(
        "QPushButton{font-family:'Microsoft YaHei';font-size:12px;color:#ffffff;background-color: "
        "#e94f63;border-radius: 4px;}QPushButton:hover{background-color:#ed7278;border-radius: 3px;}"
        "QPushButton:pressed{background-color:#bd3748;border-radius: 3px;}"));
}

}  // namespace velqo
