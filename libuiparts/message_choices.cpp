/*
 * Adds radio-button answers to a message box and hands back pointers to them. The buttons are
 * children of the box or of a holder inside it, so the returned structs own nothing and are valid
 * only while the box lives. A caller adds the choices before running the box and reads them after
 * it has ended, but before deleting it.
 */
#include "libuiparts/message_choices.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/message_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velqo {

namespace {

// Built once when the library loads.
const QString kChoiceStyle = QStringLiteral(
    "QRadioButton::indicator {  width: 87px;  height: 19px;}QRadioButton::indicator:unchecked {  "
    "image:url(%1);}QRadioButton::indicator:checked {  image:url(%2);}"
    "QRadioButton::indicator:unchecked:hover {  image:url(%3);}");

QRadioButton* NewMinuteChoice(MessageWidget* box, int minutes, bool hover)
{
    // arg() applies to the literal alone, so a percent sign in the skins path does no harm. For 5
    // minutes base ends in "/default/delayed/5_", to which "normal.png", "check.png" or
    // "hover.png" is added.
    const QString base =
        UiDirectoryManager()->GetSkinsDirPath() + QStringLiteral("/default/delayed/%1_").arg(minutes);
    auto* choice = new QRadioButton(box);
    // The same size as the indicator in kChoiceStyle, so the picture fills the whole button.
    choice->setFixedSize(87, 19);
    // Without a hover picture the hovered choice keeps its normal one (an
    // unfilled placeholder would make the whole sheet unreadable).
    const QString normal = base + QStringLiteral("normal.png");
    const QString hovered = hover ? base + QStringLiteral("hover.png") : normal;
    choice->setStyleSheet(kChoiceStyle.arg(normal, base + QStringLiteral("check.png"), hovered));
    return choice;
}

QFont ChoiceFont(int pixelSize)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    // A size in pixels does not change with the screen's DPI, unlike one in points.
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace

int MinuteChoices::CheckedMinutes() const
{
    // The pointers are followed unchecked, so the struct must come from AddMinuteChoices.
    if (five->isChecked())
        return 5;
    if (ten->isChecked())
        return 10;
    if (fifteen->isChecked())
        return 15;
    return -1;
}

MinuteChoices AddMinuteChoices(MessageWidget* box, const QString& caption, bool hover)
{
    auto* label = new QLabel(box);
    QFont font = label->font();
    font.setPixelSize(16);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setText(caption);

    MinuteChoices choices;
    // Radio buttons with the same parent exclude one another, so the three share box as parent and
    // need no button group.
    choices.five = NewMinuteChoice(box, 5, hover);
    choices.ten = NewMinuteChoice(box, 10, hover);
    choices.fifteen = NewMinuteChoice(box, 15, hover);
    auto* row = new QHBoxLayout;
    row->addWidget(choices.five);
    row->addWidget(choices.ten);
    row->addWidget(choices.fifteen);

    auto* column = new QVBoxLayout;
    column->addWidget(label);
    column->addLayout(row);
    column->addSpacing(30);
    box->addlayout(column);
    // A click cannot uncheck an exclusive radio button, so from here on one of the three stays
    // checked and CheckedMinutes finds an answer.
    choices.five->setChecked(true);
    return choices;
}

ExitChoices AddExitChoices(MessageWidget* box)
{
    // A parent of their own makes these two buttons exclusive between themselves, whatever other
    // radio buttons the box holds.
    auto* holder = new QWidget(box);
    ExitChoices choices;
    choices.leave = new QRadioButton(QStringLiteral("暂时离开"), holder);
    choices.finish = new QRadioButton(QStringLiteral("结束课程"), holder);
    choices.leave->setFont(ChoiceFont(15));
    choices.finish->setFont(ChoiceFont(15));
    choices.leave->setChecked(true);
    auto* row = new QHBoxLayout(holder);
    row->addWidget(choices.leave);
    row->addSpacing(30);
    row->addWidget(choices.finish);
    box->addWidget(holder);
    return choices;
}

}  // namespace velqo
