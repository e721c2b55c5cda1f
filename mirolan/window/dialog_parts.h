#pragma once

#include <QFont>
#include <QString>

class QHBoxLayout;
class QLabel;
class QWidget;

namespace velqo {

class ImagePushButton;

// The dialogs' typeface at a point size.
QFont YaheiFont(int point_size);

// The title row the small dialogs of the main window share: the caption in
// white on the left, the feedback close button on the right.
struct DialogTitleRow {
    QLabel* title = nullptr;
    ImagePushButton* close = nullptr;
    QHBoxLayout* row = nullptr;
};

// The stretch factors give the caption's and the button's shares of the row.
DialogTitleRow MakeDialogTitleRow(const QString& caption, QWidget* parent, int title_stretch = 0,
                                  int close_stretch = 0);

}  // namespace velqo
