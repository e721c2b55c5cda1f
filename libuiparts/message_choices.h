#pragma once

class QRadioButton;
class QString;

namespace velqo {

class MessageWidget;

// The 5, 10 and 15 minute choices of the delayed-lesson questions.
struct MinuteChoices {
    QRadioButton* five = nullptr;
    QRadioButton* ten = nullptr;
    QRadioButton* fifteen = nullptr;

    // Minutes of the first checked choice, -1 when none is.
    int CheckedMinutes() const;
};

// Puts the choices into the box's extra area (hiding the text) under a
// label showing caption; hover adds the hovered pictures. 5 starts checked.
MinuteChoices AddMinuteChoices(MessageWidget* box, const QString& caption, bool hover);

// The two answers of the exit question, in place of the text.
struct ExitChoices {
    QRadioButton* leave = nullptr;
    QRadioButton* finish = nullptr;
};

ExitChoices AddExitChoices(MessageWidget* box);

}  // namespace velqo
