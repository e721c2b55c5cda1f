#pragma once

#include <QMenu>

namespace velqo {

// The one look of every pop-up menu: white, light-grey border, 30-pixel
// rows, grey selection.
class Menu : public QMenu {
    Q_OBJECT
public:
    explicit Menu(QWidget* parent = nullptr);
    ~Menu() override;

    // Names the menu "menu" and appends the menu rules to its style sheet.
    void InitWindow();
};

// The pictures of the main and tray menu entries.
QString MenuPicturePath(const QString& name);

}  // namespace velqo
