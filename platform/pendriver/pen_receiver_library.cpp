/*
 * Decides which receiver object the process talks to. A replacement, while set, wins at each
 * lookup; otherwise the default is built on first need and kept until the process ends, so later
 * changes to the environment do not reach it.
 */
#include "platform/pendriver/pen_receiver_library.h"

#include "platform/pendriver/hid_pen_receiver.h"
#include "platform/pendriver/scripted_pen_receiver.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace velqo {

namespace {

std::atomic<PenReceiverLibrary*> g_replacement{nullptr};

}  // namespace

std::unique_ptr<PenReceiverLibrary> CreateDefaultPenReceiverLibrary()
{
    if (const char* script = std::getenv("MIROLAN_PEN_SCRIPT"); script && *script) {
        // A script that cannot be opened is reported on stderr, and the hidapi receiver is used
        // instead.
        if (auto scripted = ScriptedPenReceiver::FromPath(script))
            return scripted;
        std::fprintf(stderr, "pen receiver script cannot be opened: %s\n", script);
    }
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    HidPenReceiver::IdsFromEnvironment(&vendor_id, &product_id);
    return std::make_unique<HidPenReceiver>(vendor_id, product_id);
}

PenReceiverLibrary::~PenReceiverLibrary() = default;

PenReceiverLibrary* GetPenReceiverLibrary()
{
    if (PenReceiverLibrary* replacement = g_replacement.load())
        return replacement;
    static const std::unique_ptr<PenReceiverLibrary> library = CreateDefaultPenReceiverLibrary();
    return library.get();
}

void SetPenReceiverLibrary(PenReceiverLibrary* library)
{
    g_replacement = library;
}

}  // namespace velqo
