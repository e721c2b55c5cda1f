#pragma once
// A test camera whose every frame carries the moment it was captured, so the
// receiving end of a video benchmark can tell how old the frame it shows is.
//
// The moment (microseconds of the steady clock since the program started,
// modulo 2^32) is painted as rows of black and white 16x16 blocks near the
// top of the picture: 32 bits of time and an 8-bit check, one bit a block,
// as many to a row as the width holds.
// Blocks of the encoder's macroblock size survive VP8 at the call's bitrate.

#include <cstdint>

namespace bench {

// The GStreamer element of the camera: colour bars (like the stand-in's
// test camera) as BGRx at width x height, fps frames a second, live.
inline constexpr char kStampedCameraElement[] = "stampedcamera";

// Registers the element in this process (once; false when it cannot be).
bool RegisterStampedCamera(int width, int height, int fps);

// The steady clock as a stamp.
uint32_t StampNow();
// How long ago stamp was taken, in seconds.
double StampAge(uint32_t stamp);

// Paints / reads a stamp in a BGRx picture (at least 320 x 64 or 640 x 32
// pixels).
void PaintStamp(uint8_t* bgrx, int width, int height, int stride, uint32_t stamp);
bool ReadStamp(const uint8_t* bgrx, int width, int height, int stride, uint32_t* stamp);

}  // namespace bench
