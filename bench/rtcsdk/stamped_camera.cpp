/*
 * Supplies a live GStreamer test camera whose frames carry their own capture time as black and
 * white blocks, so a receiver in the same process can tell how old a picture is. Registration
 * fixes the picture format first; each camera created afterwards builds its caps from it, and a
 * pad probe paints the current time into every buffer leaving the bin. Reading reverses the
 * painting through the same block layout and yields a stamp only if its check byte agrees. Ages
 * then come from the same clock that made the stamps.
 */
#include "bench/rtcsdk/stamped_camera.h"

#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

namespace bench {

namespace {

constexpr int kBlock = 16;
constexpr int kTop = 16;  // one macroblock row down: the picture's edge is left alone
constexpr int kTimeBits = 32;
constexpr int kCheckBits = 8;
constexpr int kBits = kTimeBits + kCheckBits;

// Stamps count from this moment of the process's own steady clock, so they mean nothing in another
// process.
const std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();

struct CameraFormat {
    int width = 0;
    int height = 0;
    int fps = 0;
};
// Shared by all cameras: read when an element is built and again for each frame painted, so it
// must be set before the first element exists.
CameraFormat g_format;

uint8_t CheckOf(uint32_t stamp)
{
    // Weighted, so two flipped bits of the same place in different bytes
    // do not cancel out.
    uint32_t sum = 0x5a;
    for (int i = 0; i < 4; ++i)
        sum += ((stamp >> (8 * i)) & 0xff) * (2 * i + 1);
    // Keeps the sum modulo 256. The nonzero start makes an all-black picture fail: its time bits
    // give 0x5a, but its check bits read 0.
    return static_cast<uint8_t>(sum);
}

// The bits lie in rows of blocks, as many to a row as the picture's width holds.
int BitsPerRow(int width)
{
    return std::min(width / kBlock, kBits);
}

int Rows(int width)
{
    const int per_row = BitsPerRow(width);
    // Rounds up: at width 320 there are 20 blocks to a row, so 40 bits take 2 rows and the picture
    // must be at least 48 high. Widths under 16 hold no block and give 0.
    return per_row > 0 ? (kBits + per_row - 1) / per_row : 0;
}

bool Fits(int width, int height, int stride)
{
    return BitsPerRow(width) > 0 && height >= kTop + Rows(width) * kBlock && stride >= width * 4;
}

// Where the block of bit starts: its top-left pixel.
size_t BlockOffset(int bit, int width, int stride)
{
    // Divides by the blocks per row, so callers must have passed Fits first. At width 320, bit 25
    // lands in row 1, column 5: pixel x 80, y 32.
    const int per_row = BitsPerRow(width);
    return static_cast<size_t>(kTop + bit / per_row * kBlock) * stride +
           static_cast<size_t>(bit % per_row) * kBlock * 4;
}

GstPadProbeReturn PaintFrame(GstPad*, GstPadProbeInfo* info, gpointer)
{
    // Making the buffer writable may replace it with a copy and gives up the old reference, so the
    // probe info must be pointed at the result before the frame travels on.
    GstBuffer* buffer = gst_buffer_make_writable(gst_pad_probe_info_get_buffer(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE))
        return GST_PAD_PROBE_OK;
    const gsize stride = static_cast<gsize>(g_format.width) * 4;
    if (map.size >= stride * g_format.height)
        PaintStamp(map.data, g_format.width, g_format.height, static_cast<int>(stride), StampNow());
    gst_buffer_unmap(buffer, &map);
    return GST_PAD_PROBE_OK;
}

// The element: a bin of videotestsrc and a caps filter whose output is
// stamped as it leaves, right after the live source released the frame at
// its capture time.
struct StampedCamera {
    GstBin parent;
};
struct StampedCameraClass {
    GstBinClass parent_class;
};

G_DEFINE_TYPE(StampedCamera, stamped_camera, GST_TYPE_BIN)

GstStaticPadTemplate g_source_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw"));

void stamped_camera_class_init(StampedCameraClass* klass)
{
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(element_class, "Stamped test camera", "Source/Video",
                                          "Colour bars carrying their capture time", "Mirolan");
    gst_element_class_add_static_pad_template(element_class, &g_source_template);
}

void stamped_camera_init(StampedCamera* self)
{
    GstElement* source = gst_element_factory_make("videotestsrc", nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    if (!source || !filter)
        return;
    gst_util_set_object_arg(G_OBJECT(source), "pattern", "smpte");
    // A live source releases frames by the clock instead of as fast as possible, which is what
    // lets the time of painting stand for the capture time.
    g_object_set(source, "is-live", TRUE, nullptr);
    const std::string caps_text = "video/x-raw,format=BGRx,width=" + std::to_string(g_format.width) +
                                  ",height=" + std::to_string(g_format.height) +
                                  ",framerate=" + std::to_string(g_format.fps) + "/1";
    GstCaps* caps = gst_caps_from_string(caps_text.c_str());
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    gst_bin_add_many(GST_BIN(self), source, filter, nullptr);
    gst_element_link(source, filter);
    GstPad* output = gst_element_get_static_pad(filter, "src");
    // The probe sits on the filter's output, where the caps guarantee the BGRx layout and size
    // that the painting assumes.
    gst_pad_add_probe(output, GST_PAD_PROBE_TYPE_BUFFER, &PaintFrame, nullptr, nullptr);
    gst_element_add_pad(GST_ELEMENT(self), gst_ghost_pad_new("src", output));
    gst_object_unref(output);
}

}  // namespace

bool RegisterStampedCamera(int width, int height, int fps)
{
    if (!Fits(width, height, width * 4) || fps <= 0)
        return false;
    g_format = {width, height, fps};
    return gst_element_register(nullptr, kStampedCameraElement, GST_RANK_NONE, stamped_camera_get_type());
}

uint32_t StampNow()
{
    const auto since = std::chrono::steady_clock::now() - g_start;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

// Seconds since the stamp was made. The microsecond counter wraps after about 71 minutes, so an
// older stamp would look young.
double StampAge(uint32_t stamp)
{
    // Unsigned difference: right across the wrap of the 32-bit stamp.
    return static_cast<uint32_t>(StampNow() - stamp) / 1e6;
}

void PaintStamp(uint8_t* bgrx, int width, int height, int stride, uint32_t stamp)
{
    if (!Fits(width, height, stride))
        return;
    // Bits 0 to 31 hold the time and 32 to 39 the check, lowest bit in the first block.
    const uint64_t bits = stamp | (static_cast<uint64_t>(CheckOf(stamp)) << kTimeBits);
    for (int bit = 0; bit < kBits; ++bit) {
        const uint8_t value = ((bits >> bit) & 1) ? 255 : 0;
        uint8_t* block = bgrx + BlockOffset(bit, width, stride);
        for (int y = 0; y < kBlock; ++y)
            std::memset(block + static_cast<size_t>(y) * stride, value, kBlock * 4);
    }
}

bool ReadStamp(const uint8_t* bgrx, int width, int height, int stride, uint32_t* stamp)
{
    if (!Fits(width, height, stride))
        return false;
    // The middle 8x8 of each block, averaged over green: the block's edges
    // ring after the encoder.
    uint64_t bits = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        unsigned sum = 0;
        const uint8_t* block = bgrx + BlockOffset(bit, width, stride);
        for (int y = 4; y < 12; ++y) {
            const uint8_t* row = block + static_cast<size_t>(y) * stride;
            for (int x = 4; x < 12; ++x)
                sum += row[x * 4 + 1];
        }
        if (sum / 64 >= 128)
            bits |= uint64_t{1} << bit;
    }
    const auto time = static_cast<uint32_t>(bits);
    // On a mismatch the caller's stamp is left untouched.
    if (static_cast<uint8_t>(bits >> kTimeBits) != CheckOf(time))
        return false;
    *stamp = time;
    return true;
}

}  // namespace bench
