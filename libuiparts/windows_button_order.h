#pragma once

#include <QProxyStyle>

namespace velqo {

// Keeps the buttons of a dialog button box in the Windows order (Yes, the
// accepting spacer, then No) whatever the desktop prefers, so the blank
// spacer always separates confirming from cancelling.
class Q_DECL_HIDDEN WindowsButtonOrderStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

}  // namespace velqo
