#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

namespace velqo::test {

// The button under root with this text; null when there is none.
inline QAbstractButton* ButtonWithText(const QWidget* root, const QString& text)
{
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// The label under root whose text contains part; null when there is none.
inline QLabel* LabelWithText(const QWidget* root, const QString& part)
{
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->text().contains(part))
            return label;
    return nullptr;
}

}  // namespace velqo::test
