#pragma once

#include "libuiparts/widget.h"

namespace velqo {

// Page 4 of the device-test wizard: the pen-pad test. The wizard only shows
// it; the pad itself and the page's controls come with the pen-pad page.
class InkboardTestWidget : public Widget {
    Q_OBJECT
public:
    explicit InkboardTestWidget(QWidget* parent = nullptr);

    // Builds the page; the wizard calls it once, right after construction.
    bool InitializeWindow() override;
};

}  // namespace velqo
