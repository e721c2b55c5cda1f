/*
 * Writes a crash report as text to an open descriptor, section by section. MiniDumpWriteDump keeps
 * one DumpLines on its stack and passes it by reference to the section writers, whose call order
 * is the order of the dump. Lines are built in a fixed buffer and flushed one at a time, while the
 * memory map is copied through in raw chunks. The crash context, when present, supplies both the
 * register list and the start of the stack walk. A failed write is remembered, yet the later
 * sections are still attempted.
 */
#include "platform/exceptfilter/minidump_writer.h"

#include "platform/exceptfilter/signal_safe_text.h"

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include <fcntl.h>
#include <unistd.h>

namespace velqo {

namespace {

// Bounds the walk when the stack is very deep, as after runaway recursion, or so damaged that
// unwinding never ends.
constexpr int kMaxFrames = 128;
constexpr int kLineSize = 512;

// Collects a line in a stack buffer and writes it out; remembers a failure.
class DumpLines {
public:
    // line_ points into this object's own buffer_, so a copy would write into the original's
    // buffer; pass DumpLines by reference.
    explicit DumpLines(int file) : file_(file), line_(buffer_, sizeof(buffer_)) {}

    SignalSafeText& Line() { return line_; }
    void Flush()
    {
        line_.Append('\n');
        // WriteAll stands left of && so that it runs even after an earlier failure. With the
        // operands swapped, one failed write would suppress the rest of the dump.
        ok_ = WriteAll(file_, line_.Text(), line_.Length()) && ok_;
        line_.Clear();
    }
    void Put(const char* text)
    {
        line_.Append(text);
        Flush();
    }
    // Goes past the line buffer, so a pending line must be flushed first to keep the order.
    void Raw(const char* text, size_t length) { ok_ = WriteAll(file_, text, length) && ok_; }
    bool Ok() const { return ok_; }

private:
    int file_;
    char buffer_[kLineSize];
    SignalSafeText line_;
    bool ok_ = true;
};

void WriteRegister(DumpLines& out, const char* name, unsigned long long value)
{
    out.Line().Append(name).Append(' ').AppendHex(value, 16);
    out.Flush();
}

void WriteRegisters(DumpLines& out, const ucontext_t* context)
{
    out.Put("registers:");
    // The heading stays even without registers, as for std::terminate.
    if (!context)
        return;
#if defined(__x86_64__)
    // The names follow the index order of glibc's gregs array; a changed order would label values
    // wrongly.
    static const char* const kNames[] = {"r8",  "r9",  "r10",    "r11", "r12",    "r13",     "r14", "r15",
                                         "rdi", "rsi", "rbp",    "rbx", "rdx",    "rax",     "rcx", "rsp",
                                         "rip", "efl", "csgsfs", "err", "trapno", "oldmask", "cr2"};
    for (int i = 0; i < NGREG && i < static_cast<int>(sizeof(kNames) / sizeof(kNames[0])); ++i)
        WriteRegister(out, kNames[i], static_cast<unsigned long long>(context->uc_mcontext.gregs[i]));
#elif defined(__aarch64__)
    char name[8];
    // Covers x0 to x30; the longest name takes four of the eight bytes, its terminator included.
    for (int i = 0; i < 31; ++i) {
        SignalSafeText text(name, sizeof(name));
        text.Append('x').AppendDecimal(i);
        WriteRegister(out, name, context->uc_mcontext.regs[i]);
    }
    WriteRegister(out, "sp", context->uc_mcontext.sp);
    WriteRegister(out, "pc", context->uc_mcontext.pc);
    WriteRegister(out, "pstate", context->uc_mcontext.pstate);
    WriteRegister(out, "fault", context->uc_mcontext.fault_address);
#endif
}

void WriteFrames(DumpLines& out, unw_cursor_t& cursor)
{
    char name[256];
    for (int frame = 0; frame < kMaxFrames; ++frame) {
        unw_word_t ip = 0;
        // An address of 0 marks the end of the call chain and gets no line.
        if (unw_get_reg(&cursor, UNW_REG_IP, &ip) < 0 || ip == 0)
            break;
        out.Line().Append('#').AppendDecimal(frame).Append(' ').AppendHex(ip, 16);
        unw_word_t offset = 0;
        // Without a complete name from libunwind the line keeps just the frame number and address.
        if (unw_get_proc_name(&cursor, name, sizeof(name), &offset) == 0)
            out.Line().Append(' ').Append(name).Append('+').AppendHex(offset);
        out.Flush();
        // Zero means that the outermost frame was reached, a negative value that unwinding failed;
        // the frames already written stay.
        if (unw_step(&cursor) <= 0)
            break;
    }
}

void WriteBacktrace(DumpLines& out, ucontext_t* context)
{
    out.Put("backtrace:");
    unw_cursor_t cursor;
    if (context) {
        // The signal's own registers: the walk starts at the crashing instruction.
        if (unw_init_local2(&cursor, reinterpret_cast<unw_context_t*>(context), UNW_INIT_SIGNAL_FRAME) == 0)
            WriteFrames(out, cursor);
        // Returns even when the cursor could not be set up, so the handler's own stack is not
        // presented as the crashing one.
        return;
    }
    // With no saved registers the walk starts in this function, so the first frames belong to the
    // dump writer and its callers.
    unw_context_t here;
    if (unw_getcontext(&here) == 0 && unw_init_local(&cursor, &here) == 0)
        WriteFrames(out, cursor);
}

void WriteMaps(DumpLines& out)
{
    out.Put("maps:");
    // Uses open and read directly because stdio may allocate or take locks, which a signal handler
    // must not do.
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(maps, chunk, sizeof(chunk));
        // End of file and a read error both end the section; Ok() reflects writes only.
        if (got <= 0)
            break;
        out.Raw(chunk, static_cast<size_t>(got));
    }
    ::close(maps);
}

void WriteSignal(DumpLines& out, const EXCEPTION_POINTERS& pointers)
{
    out.Line()
        .Append("signal: ")
        .AppendDecimal(pointers.signal)
        .Append(' ')
        .Append(SignalName(pointers.signal));
    out.Flush();
    if (pointers.info) {
        out.Line().Append("code: ").AppendDecimal(pointers.info->si_code);
        out.Flush();
        // Padded to 16 digits, so a null address reads 0x0000000000000000.
        out.Line()
            .Append("address: ")
            .AppendHex(reinterpret_cast<unsigned long long>(pointers.info->si_addr), 16);
        out.Flush();
    }
    if (pointers.description) {
        out.Line().Append("description: ").Append(pointers.description);
        out.Flush();
    }
}

}  // namespace

const char* SignalName(int signal)
{
    // Returns string literals, so nothing is allocated and the caller frees nothing.
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "signal";
    }
}

bool MiniDumpWriteDump(pid_t process_id, int file, const MINIDUMP_EXCEPTION_INFORMATION* exception)
{
    if (file < 0)
        return false;
    DumpLines out(file);
    out.Put("MIROLAN CRASH DUMP 1");
    out.Line().Append("process: ").AppendDecimal(process_id);
    out.Flush();
    EXCEPTION_POINTERS none;
    // Missing details fall back to the defaults in none: signal 0 and null pointers, which leave
    // out the code, address and description lines.
    const EXCEPTION_POINTERS& pointers =
        exception && exception->ExceptionPointers ? *exception->ExceptionPointers : none;
    out.Line().Append("thread: ").AppendDecimal(exception ? exception->ThreadId : 0);
    out.Flush();
    WriteSignal(out, pointers);
    WriteRegisters(out, pointers.context);
    WriteBacktrace(out, pointers.context);
    WriteMaps(out);
    // As the last line written, it lets a reader tell a finished dump from one cut short.
    out.Put("end");
    return out.Ok();
}

}  // namespace velqo
