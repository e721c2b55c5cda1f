#pragma once

#include <string>

namespace velqo {
namespace os {

// Where the inventory reader sends its failure texts. The base discards them.
class OutputMessage {
public:
    virtual ~OutputMessage() = default;
    virtual int Output(const std::wstring& message);
};

// Sends every text to the debug output.
class OutputDebugMessage : public OutputMessage {
public:
    int Output(const std::wstring& message) override;
};

}  // namespace os
}  // namespace velqo
