// Threads that carry a user's input to the screen (the window's thread, the
// signalling threads) do little work at a time but are waited for: asked to,
// the scheduler runs such a thread soon after it wakes rather than after the
// slice of whatever else holds the processor, another thread of this program
// drawing or a build beside it.
#pragma once

namespace velqo {

// Asks for a short scheduling slice for the calling thread (Linux 6.12 and
// later; earlier kernels take the request and ignore it). Its share of the
// processor stays as it was. False when the kernel refused.
bool RequestShortSlice();

}  // namespace velqo
