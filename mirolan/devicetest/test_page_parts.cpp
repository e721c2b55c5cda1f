/*
 * Builds small ready-styled controls, each owned by the parent passed in, or by the caller when
 * that parent is null.
 */
#include "mirolan/devicetest/test_page_parts.h"
#include "libuiparts/gif_icon.h"

#include <QLabel>
#include <QMovie>
#include <QPushButton>

namespace velqo {

QLabel* MakePageLabel(const QString& text, FontManager::FontType font, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(FontManager::GetFont(font));
    label->setText(text);
    label->setStyleSheet(style);
    return label;
}

QLabel* MakeCheckingAnimation(const QString& gif_path, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(200, 200);
    // The label is the movie's parent, so both go together. The empty format leaves QMovie to
    // detect the type from the file's content.
    auto* movie = new QMovie(gif_path, QByteArray(), label);
    PlayWhileVisible(label, movie);
    return label;
}

QPushButton* MakeVerdictIcon(FontManager::FontType font, QWidget* parent)
{
    auto* icon = new QPushButton(parent);
    icon->setFont(FontManager::GetFont(font));
    // Disabled, the button takes neither clicks nor keyboard focus, and its style sheet sees it in
    // the :disabled state.
    icon->setEnabled(false);
    return icon;
}

QPushButton* MakePageButton(const QString& text, int width, int height, const QString& style, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFixedSize(width, height);
    button->setFont(FontManager::GetFont(FontManager::kFont12));
    button->setStyleSheet(style);
    return button;
}

}  // namespace velqo
