#pragma once

typedef struct _GstElement GstElement;

namespace velqo::rtcsdk {

// opusdec with in-band redundancy holds each packet back until the next
// one comes (to rebuild it from that one if it is lost), but tells the
// pipeline it holds the longest an Opus packet may be, 120 ms: the sink
// then holds every buffer that much longer than the decoder does. Ours
// are never longer than audio_rtp::kLeastFrameMs, so the decoder's answer
// to latency questions is corrected to that. Before the pipeline plays; a
// decoder without redundancy is left as it is.
void AnnounceOpusHold(GstElement* decoder);

}  // namespace velqo::rtcsdk
