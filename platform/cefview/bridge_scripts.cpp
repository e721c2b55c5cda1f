#include "platform/cefview/bridge_scripts.h"

#include "platform/cefview/page_channel.h"

#include <QFile>

namespace velqo {

namespace {

// In both worlds. A message crosses to the other world as JSON text while
// its texts are short, and as an object, which the other world reads as a
// copy of its own, once they are long: the copy has a higher fixed price,
// but JSON text costs most in escaping long texts.
const char kCrossing[] = R"JS(
  function textLength(m) {
    var n = 0;
    for (var key in m) {
      var value = m[key];
      if (typeof value === 'string') n += value.length;
      else if (value && typeof value === 'object') n += textLength(value);
    }
    return n;
  }
  function crossing(m) {
    return textLength(m) < 512 ? JSON.stringify(m) : m;
  }
  function arrived(detail) {
    if (typeof detail === 'string') {
      try { detail = JSON.parse(detail); } catch (x) { return null; }
    }
    return detail && typeof detail === 'object' ? detail : null;
  }
)JS";

const char kPageWorld[] = R"JS(
(function () {
  'use strict';
  /*crossing*/
  if (window.clientBridge) return;
  var listeners = Object.create(null);
  var queries = Object.create(null);
  var nextQuery = 1;
  function send(message) {
    document.dispatchEvent(new CustomEvent('clientbridge:out', { detail: crossing(message) }));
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
    var m = arrived(e.detail);
    if (!m) return;
    if (m.kind === 'event') deliverEvent(m.name, m.data);
    else if (m.kind === 'answer') deliverAnswer(m);
  });
  var bridge = {
    invokeMethod: function (name) {
      send({ kind: 'invoke', name: String(name),
             args: Array.prototype.slice.call(arguments, 1).map(plain) });
    },
    query: function (text) {
      var id = nextQuery++;
      return new Promise(function (resolve, reject) {
        queries[id] = { resolve: resolve, reject: reject };
        send({ kind: 'query', id: id, request: String(text) });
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

// %1 is the longest message the program takes, in characters of text.
const char kChannelWorld[] = R"JS(
(function () {
  'use strict';
  /*crossing*/
  // Messages go on to the program as the channel's own arguments, so the
  // program never parses a text of ours.
  var limit = %1;
  var endpoint = null;
  var waiting = [];
  function length(value) {
    return typeof value === 'string' ? value.length : (JSON.stringify(value) || '').length;
  }
  function forward(m) {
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
    document.dispatchEvent(new CustomEvent('clientbridge:in', { detail: crossing(m) }));
  }
  document.addEventListener('clientbridge:out', function (e) {
    var m = arrived(e.detail);
    if (!m) return;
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

QString ChannelLibrary()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString WithCrossing(const char* world)
{
    return QString::fromUtf8(world).replace(QLatin1String("/*crossing*/"),
                                            QString::fromUtf8(kCrossing).trimmed());
}

}  // namespace

QString PageWorldBridgeScript()
{
    static const QString script = WithCrossing(kPageWorld);
    return script;
}

QString ChannelWorldBridgeScript()
{
    static const QString script =
        ChannelLibrary() + WithCrossing(kChannelWorld).arg(PageChannel::kMaxMessageLength);
    return script;
}

}  // namespace velqo
