#pragma once

#include "libuiparts/tool_button.h"

#include <QMetaType>
#include <QString>

namespace velqo {

class Section;

// One page thumbnail: a white framed tile with the page image, a hover or
// selection fill and the page number in a badge at the top left.
class ThumbnailItem : public ToolButton {
    Q_OBJECT
public:
    explicit ThumbnailItem(QWidget* parent = nullptr);
    ~ThumbnailItem() override;

    int GetNumber();
    void SetNumber(int number);
    QString GetId();
    void SetId(const QString& id);
    Section* GetSection();
    void SetSection(Section* section);

    // The badge grows with the digits of the number.
    static int BadgeWidth(int number);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int number_ = 0;
    QString id_;
    Section* section_ = nullptr;
};

}  // namespace velqo

Q_DECLARE_METATYPE(velqo::ThumbnailItem*)
