#pragma once

#include <QString>

class QFrame;
class QPushButton;
class QWidget;

namespace velqo {

// The title bar shared by the remote-help request form and notice: the
// title "远程协助" on the left, the close button on the right, over the
// picture "/default/remotehelp/title.png". The frame gets object_name, which
// its style sheet names.
struct RemoteHelpTitleBar {
    QFrame* frame = nullptr;
    QPushButton* close = nullptr;
};

RemoteHelpTitleBar BuildRemoteHelpTitleBar(QWidget* parent, const QString& object_name, const QString& skins);

}  // namespace velqo
