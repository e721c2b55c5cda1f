#pragma once

#include <QString>

class QAbstractButton;

namespace velqo {

// A title-bar button drawn from three pictures (normal, hover, pressed),
// without parent and with the pointing-hand cursor.
QAbstractButton* MakeTitleButton(const QString& normal, const QString& hover,
                                 const QString& pressed);

}  // namespace velqo
