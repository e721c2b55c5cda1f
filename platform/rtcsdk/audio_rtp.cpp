#include "platform/rtcsdk/audio_rtp.h"

#include "platform/rtcsdk/rtp_header.h"

namespace velqo::rtcsdk::audio_rtp {

std::string EncoderText()
{
    // Speech: in-band redundancy (each packet can rebuild the one before
    // it) needs the speech coder, which "voice" keeps at this rate.
    return "opusenc name=opus audio-type=voice inband-fec=true bitrate=" + std::to_string(kBitrate) +
           " frame-size=" + std::to_string(kFrameMs) + " ! rtpopuspay pt=" + std::to_string(kPayloadType);
}

std::string RtpCaps()
{
    return "application/x-rtp,media=audio,clock-rate=" + std::to_string(kClockRate) +
           ",encoding-name=OPUS,payload=" + std::to_string(kPayloadType);
}

std::string LinkCaps()
{
    return RtpCaps() + ",encoding-params=(string)2";
}

std::string DecoderText()
{
    // The jitter buffer's own thread only hands packets on: behind it the
    // decoder holds one back and the sink waits for each buffer's moment,
    // and waited in that thread, those holds kept the jitter buffer's queue
    // past its limit, so it dropped packets that had come in time. The
    // queue gives up its oldest only when what is behind it holds far more
    // than that (a stalled device): old sound is worth nothing.
    return "rtpjitterbuffer name=jitter latency=" + std::to_string(kJitterMs) +
           " drop-on-latency=true ! queue max-size-buffers=0 max-size-bytes=0 max-size-time=" +
           std::to_string(kHandOnMs * 1000000LL) + " leaky=downstream ! " + DepayloaderText();
}

std::string DepayloaderText()
{
    // A lost packet is rebuilt from the next one's redundancy where it
    // has some, else concealed.
    return "rtpopusdepay ! opusdec name=decoder plc=true use-inband-fec=true";
}

uint32_t PacketSamples(const uint8_t* rtp, size_t size)
{
    if (size < rtp_header::kSize)
        return 0;
    // After the sources that contributed and the header's extension.
    size_t payload = rtp_header::kSize + 4 * size_t{rtp[0] & 0x0Fu};
    if (rtp[0] & 0x10) {
        if (size < payload + 4)
            return 0;
        payload += 4 + 4 * (size_t{rtp[payload + 2]} << 8 | rtp[payload + 3]);
    }
    if (size <= payload)
        return 0;
    const uint8_t toc = rtp[payload];
    const unsigned config = toc >> 3;
    // A frame's length in tenths of a millisecond: speech (SILK), hybrid, CELT.
    static constexpr unsigned kSilk[] = {100, 200, 400, 600};
    static constexpr unsigned kHybrid[] = {100, 200};
    static constexpr unsigned kCelt[] = {25, 50, 100, 200};
    const unsigned tenths = config < 12   ? kSilk[config & 3]
                            : config < 16 ? kHybrid[config & 1]
                                          : kCelt[config & 3];
    unsigned frames = 1;
    switch (toc & 3) {
        case 1:
        case 2:
            frames = 2;
            break;
        case 3:
            if (size <= payload + 1)
                return 0;
            frames = rtp[payload + 1] & 0x3Fu;
            break;
        default:
            break;
    }
    return static_cast<uint32_t>(uint64_t{frames} * tenths * kClockRate / 10000);
}

}  // namespace velqo::rtcsdk::audio_rtp
