/*
 * Turns a state number into its display text and pairs the two in a value that queued Qt signals
 * can carry. Constructing from an InkboardState looks up the text and registers the type with Qt;
 * default construction does neither and leaves state 0 with an empty text.
 */
#include "inkboard/inkboard_state_notify.h"

#include <map>

namespace velqo {

namespace {

void RegisterStateMetaType()
{
    static const bool registered = [] {
        // Queued connections look a parameter type up by the name written in the signal, which may
        // or may not carry the namespace, so both spellings are registered.
        qRegisterMetaType<InkboardStateNotify>("InkboardStateNotify");
        qRegisterMetaType<InkboardStateNotify>("velqo::InkboardStateNotify");
        return true;
    }();
    (void)registered;
}

}  // namespace

std::string InkboardStateText(int state)
{
    // clang-format off
    const std::map<int, std::string> texts = {
        {1, u8"USB-Dongle设备已就绪"},
        {2, u8"正在连接手写板..."},
        {3, u8"手写板连接成功"},
        {4, u8"正在扫描手写板设备..."},
        {5, u8"正在断开手写板连接..."},
        {6, u8"手写板连接已断开"},
        {7, u8"USB-Dongle设备已移除"},
        {8, u8"正在重连手写板..."},
        {9, u8"手写板连接失败，请确认USB设备已连接！"},
        {10, u8"扫描到手写板设备"},
        {11, u8"手写板电源已关闭"},
        {12, u8"手写板连接失败，请确认手写板电源正常！"},
    };
    // clang-format on
    const auto found = texts.find(state);
    // A number without an entry, such as 0 or 13, gives an empty text.
    return found == texts.end() ? std::string() : found->second;
}

InkboardStateNotify::InkboardStateNotify() : state(0) {}

InkboardStateNotify::InkboardStateNotify(InkboardState value)
    : text(InkboardStateText(static_cast<int>(value))), state(static_cast<int>(value))
{
    RegisterStateMetaType();
}

InkboardStateNotify::InkboardStateNotify(const InkboardStateNotify& other) = default;

InkboardStateNotify& InkboardStateNotify::operator=(const InkboardStateNotify& other) = default;

InkboardStateNotify::~InkboardStateNotify() = default;

}  // namespace velqo
