// The small floating strip that opens beside a tool-bar button with one row
// of choices: three sizes (pen, text, eraser), the shapes, or six colours.
// It only reports the kind and the 1-based index of a choice; the tool bar
// turns that into drawing settings.
#pragma once

#include "libuiparts/broad_side_widget.h"

#include <QPixmap>
#include <QSize>
#include <QString>

class QButtonGroup;
class QFrame;
class QHBoxLayout;
class QRadioButton;

namespace velqo {

class SuspendsionWidget : public BroadSideWidget {
    Q_OBJECT
public:
    static constexpr int kButtonSide = 40;
    static constexpr int kRightMargin = 7;

    // companion counts as inside the picker for the pointer check; with no
    // parent the picker is a top-level window of its own.
    SuspendsionWidget(int kind, QWidget* companion, QDialog* parent = nullptr);

    int GetKind() const { return kind_; }
    QFrame* GetFrame() const { return frame_; }
    QHBoxLayout* GetLayout() const { return frame_layout_; }
    // The group whose buttons are laid out for this kind (ids from 1).
    QButtonGroup* GetChoiceGroup() const;
    QRadioButton* GetChoiceButton(int id) const;

signals:
    void sigButton1Press();
    void sigIndexChanged(int kind, int index);

public slots:
    void OnButtonsClicked(int index);

private:
    void InitUI();
    void AddChoice(QButtonGroup* group, int id, const QString& image, bool centred);
    QString ImagePath(const QString& name) const;

    int kind_;
    int button_width_ = kButtonSide;
    int button_height_ = kButtonSide;
    QString skins_dir_;
    QFrame* frame_ = nullptr;
    QHBoxLayout* frame_layout_ = nullptr;
    QButtonGroup* size_group_ = nullptr;
    QButtonGroup* choice_group_ = nullptr;
};

// Stretches source to width x height as a nine-patch split around its centre
// and makes it the target's automatically filled background.
void DrawFrameBackground(QWidget* target, QPixmap source, int width, int height);
// The same with the pickers' own background picture.
void DrawDefaultBackground(QWidget* target, QSize size);

}  // namespace velqo
