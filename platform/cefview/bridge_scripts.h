#pragma once

#include <QString>

namespace velqo {

// The two scripts every page's main frame gets at document creation.
// The page's own world gets window.clientBridge, which talks only through
// DOM events carrying plain data; the isolated application world holds the
// web channel, so neither page script nor a sub-frame ever touches the
// channel transport.
QString PageWorldBridgeScript();
QString ChannelWorldBridgeScript();

}  // namespace velqo
