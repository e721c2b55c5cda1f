/*
 * Builds the two JavaScript texts that carry messages between a page and the program. A call on
 * clientBridge becomes a 'clientbridge:out' DOM event; the channel world hears it and passes it to
 * the endpoint, JSON text through post, objects through invoke or query. The endpoint's signals
 * return as 'clientbridge:in' events, which the page world gives to its listeners or uses to
 * settle a query's promise. The texts are templates until WithLengths fills in the numbers.
 */
#include "platform/cefview/bridge_scripts.h"

#include "platform/cefview/page_channel.h"

#include <QFile>

namespace velqo {

namespace {

// Messages cross between the two worlds in DOM events. One whose texts are
// short crosses as JSON text; a long one crosses as an object, which the
// other world reads as a copy of its own: the copy has a higher fixed
// price, but JSON text costs most in escaping long texts. %LONG% is the
// length in characters from which texts count as long.
const char kPageWorld[] = R"JS(
(function () {
  'use strict';
  if (window.clientBridge) return;
  var longText = %LONG%;
  var listeners = Object.create(null);
  var queries = Object.create(null);
  var nextQuery = 1;
  function send(message, textLength) {
    document.dispatchEvent(new CustomEvent('clientbridge:out',
      { detail: textLength < longText ? JSON.stringify(message) : message }));
  }
  // What JSON would carry of a value: strings stay as they are, anything
  // else becomes plain data (a function or undefined becomes null).
  function plain(value) {
    var type = typeof value;
    if (type === 'string' || type === 'boolean') return value;
    if (type === 'number') return isFinite(value) ? value : null;
    var text = JSON.stringify(value);
    return text === undefined ? null : JSON.parse(text);
  }
  function deliverEvent(name, data) {
    var list = listeners[name];
    if (!list) return;
    list.slice().forEach(function (fn) {
      try { fn(data); } catch (e) { console.error(e); }
    });
  }
  function deliverAnswer(m) {
    var q = queries[m.id];
    if (!q) return;
    delete queries[m.id];
    if (m.success) { q.resolve(m.response); return; }
    var error = new Error(m.response);
    error.code = m.error;
    q.reject(error);
  }
  document.addEventListener('clientbridge:in', function (e) {
    var m = e.detail;
    if (typeof m === 'string') {
      try { m = JSON.parse(m); } catch (x) { return; }
    }
    if (!m || typeof m !== 'object') return;
    if (m.kind === 'event') deliverEvent(m.name, m.data);
    else if (m.kind === 'answer') deliverAnswer(m);
  });
  var bridge = {
    invokeMethod: function (name) {
      var message = { kind: 'invoke', name: String(name),
                      args: Array.prototype.slice.call(arguments, 1).map(plain) };
      send(message, message.args.reduce(function (sum, arg) {
        return typeof arg === 'string' ? sum + arg.length : sum;
      }, message.name.length));
    },
    query: function (text) {
      var id = nextQuery++;
      var request = String(text);
      return new Promise(function (resolve, reject) {
        queries[id] = { resolve: resolve, reject: reject };
        send({ kind: 'query', id: id, request: request }, request.length);
      });
    },
    addEventListener: function (name, fn) {
      if (typeof fn !== 'function') return;
      var list = listeners[name] || (listeners[name] = []);
      if (list.indexOf(fn) < 0) list.push(fn);
    },
    removeEventListener: function (name, fn) {
      var list = listeners[name];
      if (!list) return;
      var at = list.indexOf(fn);
      if (at >= 0) list.splice(at, 1);
    }
  };
  Object.defineProperty(window, 'clientBridge', { value: Object.freeze(bridge) });
})();
)JS";

// JSON text is passed on as it is, for the program to parse; an object
// goes on as the channel's typed arguments once its texts are measured
// against %LIMIT%, the longest message the program takes.
const char kChannelWorld[] = R"JS(
(function () {
  'use strict';
  var limit = %LIMIT%;
  var endpoint = null;
  var waiting = [];
  function length(value) {
    return typeof value === 'string' ? value.length : (JSON.stringify(value) || '').length;
  }
  function forward(m) {
    if (typeof m === 'string') { endpoint.post(m); return; }
    try {
      if (m.kind === 'invoke') {
        var name = String(m.name);
        var args = Array.isArray(m.args) ? m.args : [];
        var size = args.reduce(function (sum, arg) { return sum + length(arg); }, name.length);
        if (size > limit) endpoint.refuse(size); else endpoint.invoke(name, args);
      } else if (m.kind === 'query') {
        var request = String(m.request);
        if (request.length > limit) endpoint.refuse(request.length);
        else endpoint.query(Number(m.id), request);
      }
    } catch (e) {
      console.error(e);
    }
  }
  function toPage(m) {
    document.dispatchEvent(new CustomEvent('clientbridge:in', { detail: m }));
  }
  document.addEventListener('clientbridge:out', function (e) {
    var m = e.detail;
    if (typeof m !== 'string' && (!m || typeof m !== 'object')) return;
    if (endpoint) forward(m); else waiting.push(m);
  });
  function announce() { if (endpoint) endpoint.ready(); }
  // Globals of this world are invisible to the page; the view calls this
  // after every load, since a stopped navigation keeps this document.
  window.clientBridgeAnnounce = announce;
  window.addEventListener('hashchange', announce);
  window.addEventListener('popstate', announce);
  new QWebChannel(qt.webChannelTransport, function (channel) {
    endpoint = channel.objects.clientBridge;
    endpoint.deliver.connect(toPage);
    endpoint.broadcast.connect(function (name, data) {
      toPage({ kind: 'event', name: name, data: data });
    });
    endpoint.answer.connect(function (id, success, response, error) {
      toPage({ kind: 'answer', id: id, success: success, response: response, error: error });
    });
    waiting.splice(0).forEach(forward);
    announce();
  });
})();
)JS";

// Reads the script that Qt WebChannel carries as a resource; it defines the QWebChannel
// constructor that kChannelWorld calls. If the resource cannot be opened the result is empty, the
// channel is never set up, and page messages only pile up in the waiting list.
QString ChannelLibrary()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Puts PageChannel's numbers into a script, so that both sides share one definition. Each script
// holds one of the two marks, and replacing the other changes nothing. The borders differ: a
// message whose texts add up to exactly kLongText already crosses as an object, while an object of
// exactly kMaxMessageLength is still taken and one character more is refused.
QString WithLengths(const char* script)
{
    return QString::fromUtf8(script)
        .replace(QLatin1String("%LONG%"), QString::number(PageChannel::kLongText))
        .replace(QLatin1String("%LIMIT%"), QString::number(PageChannel::kMaxMessageLength));
}

}  // namespace

// The script returns at once if clientBridge exists, and fixes the frozen object to the window so
// that page code cannot replace it. Each query stores its promise under a new id before sending:
// the first gets 1, and the first answer with id 1 settles and removes it, so a repeated answer is
// ignored. Events go to a copy of the listener list, so a listener may remove itself during
// delivery.
QString PageWorldBridgeScript()
{
    // Built on the first call and shared by later ones.
    static const QString script = WithLengths(kPageWorld);
    return script;
}

// Messages sent before the channel is up wait in order and are forwarded before ready is
// announced. Hash and history moves announce again, because they keep the document and set up no
// new channel. An object's size counts the name and every argument, non-strings by their JSON
// text: "save" with "abc" and 12 gives 4 + 3 + 2 = 9. The page world counts strings only, 7 here,
// when it chooses the form.
QString ChannelWorldBridgeScript()
{
    // The library has to come first, since the second part uses QWebChannel as soon as it runs.
    static const QString script = ChannelLibrary() + WithLengths(kChannelWorld);
    return script;
}

}  // namespace velqo
