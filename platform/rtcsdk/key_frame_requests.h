#pragma once

#include <functional>

typedef struct _GstEvent GstEvent;
typedef struct _GstPad GstPad;

// Asking a video's encoder for a key frame after a loss: the decoder that
// missed a packet asks upstream, the request travels to the sender (see
// PeerLinks) and becomes a request up to its encoder. Without it a lost
// packet costs the picture until the next periodic key frame.
namespace velqo::rtcsdk::key_frame_requests {

// A new upstream request (the one decoders send and encoders understand).
GstEvent* New();
// Calls handler for each request that comes up to pad (on GStreamer's
// threads); handler must outlive the pad.
void Watch(GstPad* pad, const std::function<void()>* handler);

}  // namespace velqo::rtcsdk::key_frame_requests
