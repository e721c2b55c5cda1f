/*
 * Provides a browser speed test: a page that times repeated transfers, and the answers to its
 * download and upload requests. The page asks for 512 KiB at a time, counting a download by the
 * bytes it received and an upload by the number SpeedTestUploaded reports. SpeedTestDownload names
 * a file and a length instead of building a body, and WriteSpeedTestFile makes a file long enough
 * for the largest length it gives.
 */
#include "tools/devserver/speed_test_page.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace velqo {

namespace {

// Each measurement repeats its transfer until its time is up (2 s, or the
// page's "seconds" query value) or 64 transfers are done. The result is
// also left in window.speedTest for whoever looks at the page.
constexpr char kPageBody[] = R"html(
<style>
  body { font-family: "Microsoft Yahei", sans-serif; color: #333; margin: 0; padding: 36px 48px; }
  h1 { font-size: 22px; color: #ff8a3d; margin: 0 0 28px 0; }
  .row { display: flex; align-items: baseline; margin: 14px 0; font-size: 16px; }
  .row span.name { width: 110px; color: #666; }
  .row span.value { font-size: 30px; color: #333; min-width: 120px; }
  .row span.unit { color: #999; margin-left: 6px; }
  #status { color: #888; margin: 24px 0; min-height: 20px; }
  button { background: #ff8a3d; color: #fff; border: 0; border-radius: 4px; padding: 8px 22px; font-size: 14px; }
  button:disabled { background: #f3c3a3; }
</style>
<h1>网络测速</h1>
<div class="row"><span class="name">下载速度</span><span class="value" id="download">—</span><span class="unit">Mbit/s</span></div>
<div class="row"><span class="name">上传速度</span><span class="value" id="upload">—</span><span class="unit">Mbit/s</span></div>
<div id="status"></div>
<button id="again" onclick="run()">重新测速</button>
<script>
"use strict";
const base = location.pathname.replace(/\/$/, "");
const chunk = 512 * 1024;
const seconds = Math.min(Math.max(parseFloat(new URLSearchParams(location.search).get("seconds")) || 2, 0.05), 30);
window.speedTest = { state: "idle", download: 0, upload: 0, error: "" };

async function timed(transfer) {
  const start = performance.now();
  let bytes = 0, rounds = 0;
  do {
    bytes += await transfer(rounds);
    rounds += 1;
  } while (performance.now() - start < seconds * 1000 && rounds < 64);
  const elapsed = Math.max(performance.now() - start, 1) / 1000;
  return bytes * 8 / elapsed / 1e6;
}

async function download(round) {
  const reply = await fetch(base + "/download?bytes=" + chunk + "&n=" + Date.now() + "-" + round,
                            { cache: "no-store" });
  if (!reply.ok) throw new Error("下载失败 (" + reply.status + ")");
  return (await reply.arrayBuffer()).byteLength;
}

const payload = new Uint8Array(chunk);
for (let i = 0; i < payload.length; i++) payload[i] = (i * 131 + 7) & 255;

async function upload() {
  const reply = await fetch(base + "/upload", { method: "POST", body: payload, cache: "no-store",
                                                headers: { "Content-Type": "application/octet-stream" } });
  if (!reply.ok) throw new Error("上传失败 (" + reply.status + ")");
  return (await reply.json()).bytes;
}

function show(id, mbps) { document.getElementById(id).textContent = mbps.toFixed(1); }

async function run() {
  const status = document.getElementById("status");
  const again = document.getElementById("again");
  again.disabled = true;
  window.speedTest = { state: "running", download: 0, upload: 0, error: "" };
  document.getElementById("download").textContent = "—";
  document.getElementById("upload").textContent = "—";
  try {
    status.textContent = "正在测试下载速度…";
    window.speedTest.download = await timed(download);
    show("download", window.speedTest.download);
    status.textContent = "正在测试上传速度…";
    window.speedTest.upload = await timed(upload);
    show("upload", window.speedTest.upload);
    status.textContent = "测速完成";
    window.speedTest.state = "done";
  } catch (error) {
    status.textContent = "测速失败：" + error.message;
    window.speedTest.state = "failed";
    window.speedTest.error = error.message;
  }
  again.disabled = false;
}
run();
</script>
)html";

}  // namespace

HttpAnswer SpeedTestPage()
{
    return HtmlPage("Mirolan 网络测速", kPageBody);
}

// False when the file cannot be opened, a block falls short or closing fails; what was written
// until then stays on disk.
bool WriteSpeedTestFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    std::string block(64 * 1024, '\0');
    bool written = true;
    // Whole blocks are written until kSpeedTestMaxDownload is reached, so the file ends at the
    // limit or at the next multiple of 65536 above it. A limit of 100,000 bytes would give two
    // blocks, 131,072 bytes.
    for (std::size_t at = 0; at < kSpeedTestMaxDownload && written; at += block.size()) {
        // Not all one byte, so nothing on the way can squeeze it.
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(((at + i) * 2654435761u) >> 13);
        written = std::fwrite(block.data(), 1, block.size(), file) == block.size();
    }
    // fclose comes first so that the file is closed even after a failed write. It also flushes the
    // last buffered bytes, so its result has to count towards success.
    return std::fclose(file) == 0 && written;
}

HttpAnswer SpeedTestDownload(const std::string& bytes_text, const std::string& file)
{
    // strtoull would accept leading blanks and a sign, and turn "-1" into a huge number, so only
    // plain digits reach it.
    const bool digits = !bytes_text.empty() && std::all_of(bytes_text.begin(), bytes_text.end(),
                                                           [](char c) { return c >= '0' && c <= '9'; });
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE has to be
    // wiped first.
    errno = 0;
    unsigned long long asked = digits ? std::strtoull(bytes_text.c_str(), nullptr, 10) : 0;
    if (digits && errno == ERANGE)
        asked = kSpeedTestMaxDownload;
    // Empty, non-numeric and zero requests get kSpeedTestChunk bytes, and requests above the limit
    // are cut to it, which keeps the length within the file WriteSpeedTestFile makes.
    const std::size_t size =
        asked > 0 ? static_cast<std::size_t>(std::min<unsigned long long>(asked, kSpeedTestMaxDownload))
                  : kSpeedTestChunk;
    HttpAnswer answer;
    answer.content_type = "application/octet-stream";
    answer.file = file;
    answer.file_length = size;
    return answer;
}

// The page's upload() adds up this "bytes" field, so its name and its being a plain number must
// stay in step with the script.
HttpAnswer SpeedTestUploaded(std::size_t bytes)
{
    HttpAnswer answer;
    answer.body = "{\"bytes\":" + std::to_string(bytes) + "}";
    return answer;
}

}  // namespace velqo
