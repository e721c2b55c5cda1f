/*
 * Assembles two HTML pages by pasting a title, markup, a table of API paths and a page script into
 * one shared shell. The shell defines the helpers first, ask and listen for the client's bridge
 * and call for the backend, and the page script follows in the same script element, so it can use
 * them at top level. Lists are fetched by the page itself with XMLHttpRequest, while upload
 * reports arrive as bridge events. No state is kept on the server side: an answer is built afresh
 * from the constants and the endpoint table.
 */
#include "tools/devserver/client_pages.h"

#include "tools/devserver/endpoint_table.h"

namespace velqo {

namespace {

// What both pages share: the look, the bridge helper and the API caller.
const char kCommon[] = R"PAGE(<!doctype html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<title>%TITLE%</title>
<style>
  html, body { margin: 0; height: 100%; }
  body { font-family: "Microsoft Yahei", "WenQuanYi Micro Hei", sans-serif; font-size: 13px;
         color: #42485e; background: #f4f6fb; }
  body.student { background: #f7f3f2; }
  header { display: flex; align-items: center; padding: 12px 20px; background: #fff;
           border-bottom: 1px solid #e3e6ec; }
  header h1 { flex: 1; margin: 0; font-size: 16px; font-weight: normal; }
  .badge { margin-left: 8px; padding: 1px 8px; border-radius: 9px; background: #eef3fb; color: #5e85c8;
           font-size: 12px; }
  button { margin-left: 8px; padding: 5px 14px; border: none; border-radius: 4px; background: #5e85c8;
           color: #fff; font: inherit; cursor: pointer; }
  button.plain { background: #fff; color: #5e85c8; border: 1px solid #5e85c8; }
  body.student button { background: #ee6f57; }
  body.student button.plain { background: #fff; color: #ee6f57; border-color: #ee6f57; }
  body.student .badge { background: #fdeeea; color: #ee6f57; }
  button:disabled { background: #c8cede !important; color: #fff !important; border-color: #c8cede !important; }
  main { padding: 12px 20px; }
  h2 { margin: 8px 0; font-size: 14px; }
  table { width: 100%; border-collapse: collapse; background: #fff; }
  th, td { padding: 7px 10px; border-bottom: 1px solid #eef0f4; text-align: left; }
  th { color: #8a90a0; font-weight: normal; }
  .status { min-height: 18px; margin: 6px 0; color: #5e85c8; }
  .status.error { color: #ff3b30; }
  .empty { padding: 14px 10px; color: #8a90a0; background: #fff; }
</style>
</head>
<body>
%BODY%
<script>
  var api = %API%;
  var bridge = window.clientBridge;
  // One request to the client through the page bridge.
  function ask(request) {
    if (bridge) bridge.invokeMethod('callClientFun', JSON.stringify(request));
  }
  function listen(name, handler) {
    if (bridge) bridge.addEventListener(name, function (data) { handler(data ? data.args : ''); });
  }
  function parsed(text) {
    try { return JSON.parse(text); } catch (e) { return null; }
  }
  // A backend call of the page itself; answers the reply's data or null.
  function call(method, path, query, body, done) {
    var xhr = new XMLHttpRequest();
    var params = Object.keys(query).map(function (k) {
      return encodeURIComponent(k) + '=' + encodeURIComponent(query[k]);
    }).join('&');
    xhr.open(method, path + (params ? '?' + params : ''));
    if (body) xhr.setRequestHeader('Content-Type', 'application/json');
    xhr.onload = function () {
      var reply = parsed(xhr.responseText);
      done(reply && !reply.hasError ? reply.data : null, reply ? reply.message : '');
    };
    xhr.onerror = function () { done(null, '网络错误'); };
    xhr.send(body ? JSON.stringify(body) : null);
  }
  function cell(row, text) {
    var td = document.createElement('td');
    td.textContent = text == null ? '' : String(text);
    row.appendChild(td);
    return td;
  }
  function status(text, error) {
    var line = document.getElementById('status');
    line.textContent = text;
    line.className = 'status' + (error ? ' error' : '');
  }
  // A time in seconds since 1970 as local date and minute.
  function when(seconds) {
    if (!seconds) return '';
    var d = new Date(seconds * 1000);
    function two(n) { return (n < 10 ? '0' : '') + n; }
    return d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()) + ' ' +
           two(d.getHours()) + ':' + two(d.getMinutes());
  }
  var uploadStates = { 0: '正在上传…', 1: '上传成功', 2: '上传失败', 3: '课件大小不符合要求' };
%SCRIPT%
</script>
</body>
</html>
)PAGE";

// kHomeScript and the shell's status helper find these elements by id, so an id changed here must
// change there too; a missing one makes getElementById return null and the script stops at that
// statement. The four buttons start disabled because their work needs a known user: the onUserInfo
// handler enables them, and load returns at once while user is null. The courseware section stays
// hidden unless the role turns out to be 0. The two lists have different shapes: courses arrive as
// an object with a list inside, coursewares as a bare array.
const char kHomeBody[] = R"PAGE(<header>
  <h1 id="hello">Mirolan</h1>
  <button id="upload" class="plain" disabled>上传课件</button>
  <button id="refresh" class="plain" disabled>刷新</button>
  <button id="feedback" class="plain" disabled>意见反馈</button>
  <button id="signout" disabled>退出登录</button>
</header>
<main>
  <div id="status" class="status"></div>
  <h2>我的课程</h2>
  <div id="courses" class="empty">正在读取课程…</div>
  <div id="coursewareSection" hidden>
    <h2>我的课件</h2>
    <div id="coursewares" class="empty">正在读取课件…</div>
  </div>
</main>)PAGE";

// The home page: who is logged in (request 0), the courses from the
// backend, entering a classroom (2), rating (19) or commenting on (22) a
// lesson that is over, feedback (16), uploading courseware (12), signing
// out (10); it follows the client's upload reports and refreshes.
const char kHomeScript[] = R"PAGE(
  var user = null;
  var roleNames = { 0: '老师', 1: '学生', 2: '监课', 3: '课程顾问(CC)', 4: '班主任(CR)',
                    5: '技术支持' };
  var listPaths = { 0: api.teacherCourses, 1: api.studentCourses, 2: api.monitorCourses,
                    3: api.staffCourses, 4: api.staffCourses, 5: api.staffCourses };
  function showCourses(data, message) {
    var box = document.getElementById('courses');
    if (!data) { box.textContent = '课程读取失败 ' + (message || ''); return; }
    if (!data.list || data.list.length === 0) { box.textContent = '暂无课程'; return; }
    var table = document.createElement('table');
    var head = table.insertRow();
    // Lessons are scheduled in UTC+8, whatever the machine's zone.
    ['日期', '时间（UTC+8）', '科目', '老师', ''].forEach(function (t) {
      var th = document.createElement('th'); th.textContent = t; head.appendChild(th);
    });
    data.list.forEach(function (course) {
      var row = table.insertRow();
      row.className = 'course';
      cell(row, course.courseDate);
      cell(row, (course.startTime || '') + ' - ' + (course.endTime || ''));
      cell(row, course.subject);
      cell(row, course.teacherName);
      var enter = document.createElement('button');
      enter.textContent = '进入教室';
      enter.className = 'enter';
      enter.dataset.course = course.courseUuid;
      enter.onclick = function () {
        status('正在进入教室…');
        ask({ requesttype: 2, data: { courseUuid: course.courseUuid, value: course } });
      };
      var actions = cell(row, '');
      actions.appendChild(enter);
      // After a lesson: the student rates it, the teacher comments on it.
      if (course.isOver && (user.role === 0 || user.role === 1)) {
        var after = document.createElement('button');
        after.className = 'plain after';
        after.dataset.course = course.courseUuid;
        if (user.role === 1) {
          after.textContent = '评价老师';
          after.onclick = function () {
            ask({ requesttype: 19, courseUuid: course.courseUuid, teacherName: course.teacherName || '' });
          };
        } else {
          after.textContent = '课后评语';
          after.onclick = function () { ask({ requesttype: 22, courseUuid: course.courseUuid }); };
        }
        actions.appendChild(after);
      }
    });
    box.className = '';
    box.textContent = '';
    box.appendChild(table);
  }
  function showCoursewares(data, message) {
    var box = document.getElementById('coursewares');
    if (!data) { box.textContent = '课件读取失败 ' + (message || ''); return; }
    if (data.length === 0) { box.className = 'empty'; box.textContent = '暂无课件'; return; }
    var table = document.createElement('table');
    data.forEach(function (item) {
      var row = table.insertRow();
      row.className = 'courseware';
      cell(row, item.coursewareName);
      cell(row, item.pageNum ? item.pageNum + ' 页' : '');
      cell(row, item.updateTime ? when(item.updateTime) + '（本机时间）' : '');
    });
    box.className = '';
    box.textContent = '';
    box.appendChild(table);
  }
  function load() {
    if (!user) return;
    var path = listPaths[user.role];
    if (path) call('GET', path, { token: user.token, pageNo: 1, pageSize: 50 }, null, showCourses);
    else showCourses({ list: [] });
    if (user.role === 0)
      call('POST', api.coursewares, {}, { token: user.token }, showCoursewares);
  }
  listen('onUserInfo', function (text) {
    user = parsed(text);
    if (!user) return;
    if (user.role === 1) document.body.className = 'student';
    document.getElementById('hello').innerHTML = '';
    document.getElementById('hello').textContent = '你好，' + (user.username || '');
    var badge = document.createElement('span');
    badge.className = 'badge';
    badge.textContent = roleNames[user.role] || '';
    document.getElementById('hello').appendChild(badge);
    ['upload', 'refresh', 'feedback', 'signout'].forEach(function (id) {
      document.getElementById(id).disabled = false;
    });
    // Coursewares are the teacher's.
    document.getElementById('upload').hidden = user.role !== 0;
    // Staff roles have no feedback form.
    document.getElementById('feedback').hidden = user.role > 1;
    document.getElementById('coursewareSection').hidden = user.role !== 0;
    load();
  });
  listen('uploadPercent', function (text) {
    var report = parsed(text);
    if (report) status('正在上传 ' + report.fileName + '：' + report.percent + '%');
  });
  listen('uploadCallback', function (text) {
    var report = parsed(text);
    if (!report) return;
    status(uploadStates[report.state] || ('上传状态 ' + report.state), report.state >= 2);
    if (report.state === 1) load();
  });
  // The client asks for a refresh after a lesson or a rating; the note of
  // entering is over by then.
  listen('refreshCallback', function () { status(''); load(); });
  document.getElementById('upload').onclick = function () { ask({ requesttype: 12 }); };
  document.getElementById('refresh').onclick = load;
  document.getElementById('feedback').onclick = function () { ask({ requesttype: 16 }); };
  document.getElementById('signout').onclick = function () {
    ask({ requesttype: 10, data: { msgbox: true } });
  };
  if (!bridge) document.getElementById('courses').textContent = '请在 Mirolan 客户端中打开此页面';
  ask({ requesttype: 0, jscallback: 'onUserInfo' });
)PAGE";

// The upload button is enabled from the start, unlike at home, because this page does not wait for
// onUserInfo: its script takes the token from the page's own query string and loads at once. The
// status element is required by the shell's status helper. Upload progress arrives here as
// classUploadPercent rather than uploadPercent, while the final report shares the name
// uploadCallback; state 1 reloads the list, and 2 or more is shown as an error. The script puts
// the class "empty" back when a reload finds nothing, since showing a table has cleared it.
const char kCoursewareBody[] = R"PAGE(<header>
  <h1>课件</h1>
  <button id="upload" class="plain">上传课件</button>
</header>
<main>
  <div id="status" class="status"></div>
  <div id="coursewares" class="empty">正在读取课件…</div>
</main>)PAGE";

// The lesson's courseware page: the teacher's coursewares from the backend;
// opening one reports its id (request 8); uploading (12) as at home.
const char kCoursewareScript[] = R"PAGE(
  var token = new URLSearchParams(location.search).get('token') || '';
  function show(data, message) {
    var box = document.getElementById('coursewares');
    if (!data) { box.textContent = '课件读取失败 ' + (message || ''); return; }
    if (data.length === 0) { box.className = 'empty'; box.textContent = '暂无课件'; return; }
    var table = document.createElement('table');
    data.forEach(function (item) {
      var row = table.insertRow();
      row.className = 'courseware';
      cell(row, item.coursewareName);
      var open = document.createElement('button');
      open.textContent = '打开';
      open.className = 'open';
      open.onclick = function () {
        ask({ requesttype: 8, data: { courseid: item.coursewareUuid, operatortype: 'open' } });
      };
      cell(row, '').appendChild(open);
    });
    box.className = '';
    box.textContent = '';
    box.appendChild(table);
  }
  function load() { call('POST', api.coursewares, {}, { token: token }, show); }
  listen('classUploadPercent', function (text) {
    var report = parsed(text);
    if (report) status('正在上传 ' + report.fileName + '：' + report.percent + '%');
  });
  listen('uploadCallback', function (text) {
    var report = parsed(text);
    if (!report) return;
    status(uploadStates[report.state] || ('上传状态 ' + report.state), report.state >= 2);
    if (report.state === 1) load();
  });
  document.getElementById('upload').onclick = function () { ask({ requesttype: 12 }); };
  load();
)PAGE";

// Swaps the first occurrence of mark for value. The text is taken by value, so the caller's string
// stays as it was. The value goes in exactly as given, without HTML or JavaScript escaping, so it
// must already suit the place where its mark stands.
std::string Replaced(std::string text, const std::string& mark, const std::string& value)
{
    // One search without a loop: inserted text is not scanned again, so a value that contains its
    // own mark cannot set off endless replacement. With the text "a%X%b%X%", the mark "%X%" and
    // the value "1", the result is "a1b%X%".
    const auto at = text.find(mark);
    // A text without the mark is returned unchanged rather than reported, so a misspelt mark shows
    // up only in the finished page.
    if (at != std::string::npos)
        text.replace(at, mark.size(), value);
    return text;
}

// Gives the path alone, without the host and port, so that a page's request goes to the same
// server that delivered the page.
std::string Path(UrlConfigurator::Url key)
{
    const Endpoint* endpoint = FindEndpoint(key);
    // A key without a table entry gives an empty path instead of a failure. For the course lists
    // the home script treats the empty string as false and shows an empty list without sending a
    // request.
    return endpoint ? endpoint->path : std::string();
}

// The API paths the pages call, as a script object.
std::string ApiPaths()
{
    using U = UrlConfigurator;
    // The property names are a contract with the page scripts, which read api.teacherCourses,
    // api.staffCourses and so on; a renamed one would be undefined there. The paths are put
    // between quotes as they are, so a path in the table must not contain a double quote or a
    // backslash. With "/a" as the teacher's path the text begins
    // {"teacherCourses":"/a","studentCourses":. The single staff entry serves the roles 3, 4 and 5
    // in the home script.
    return "{\"teacherCourses\":\"" + Path(U::req_teacher_course_list) + "\",\"studentCourses\":\"" +
           Path(U::req_student_course_list) + "\",\"monitorCourses\":\"" + Path(U::req_monitor_course_list) +
           "\",\"staffCourses\":\"" + Path(U::req_cccr_test_course_list) + "\",\"coursewares\":\"" +
           Path(U::req_courseware_list) + "\"}";
}

// Fills the four marks of the shell in the order in which they stand in it. Because Replaced takes
// the first match, text inserted early can hide a later mark, so neither the title nor the markup
// may contain one of the marks still to be filled.
std::string Page(const std::string& title, const char* body, const char* script)
{
    // The shell constant is converted to a new string here, so each page starts from an unfilled
    // copy.
    std::string page = Replaced(kCommon, "%TITLE%", title);
    // The markup lands ahead of the API and script marks. If it held the text of either, that copy
    // would be found first and the real mark would stay in the page.
    page = Replaced(page, "%BODY%", body);
    // Lands directly after "var api =" as an object literal, so the browser reads it as code and
    // no JSON parsing is needed. It must stand before the page script, because the home script
    // reads the paths while it builds listPaths at load.
    page = Replaced(page, "%API%", ApiPaths());
    // Filled last, so the page script is not searched for marks. Its own percent signs, such as
    // the one appended to report.percent, pass through untouched.
    return Replaced(page, "%SCRIPT%", script);
}

}  // namespace

// The same page goes out whoever asks. It learns its user only once it runs, by sending request 0
// over the bridge and waiting for onUserInfo; opened in a browser without the bridge it shows a
// hint to use the client instead.
HttpAnswer ClientHomePage()
{
    HttpAnswer answer;
    // A charset in the header takes precedence over the page's own meta tag, so the two must
    // agree, or the Chinese texts would be decoded wrongly.
    answer.content_type = "text/html; charset=utf-8";
    answer.body = Page("Mirolan 首页", kHomeBody, kHomeScript);
    return answer;
}

// Takes no request, so the token in the page's address is not looked at here: the page script
// reads it from location.search and sends it in the body of its own list call. The backend's
// answer to that call decides what the page shows.
HttpAnswer ClientCoursewarePage()
{
    HttpAnswer answer;
    answer.content_type = "text/html; charset=utf-8";
    // Shares the shell with the home page, but its script does not set the student class on the
    // body, so this page keeps the shell's default colours.
    answer.body = Page("Mirolan 课件", kCoursewareBody, kCoursewareScript);
    return answer;
}

}  // namespace velqo
