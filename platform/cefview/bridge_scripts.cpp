#include "platform/cefview/bridge_scripts.h"

#include <QFile>

namespace velqo {

namespace {

const char kPageWorld[] = R"JS(
(function () {
  'use strict';
  if (window.clientBridge) return;
  var listeners = Object.create(null);
  var queries = Object.create(null);
  var nextQuery = 1;
  function send(message) {
    document.dispatchEvent(new CustomEvent('clientbridge:out',
      { detail: JSON.stringify(message) }));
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
    var m;
    try { m = JSON.parse(e.detail); } catch (x) { return; }
    if (!m) return;
    if (m.kind === 'event') deliverEvent(m.name, m.data);
    else if (m.kind === 'answer') deliverAnswer(m);
  });
  var bridge = {
    invokeMethod: function (name) {
      send({ kind: 'invoke', name: String(name),
             args: Array.prototype.slice.call(arguments, 1) });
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

const char kChannelWorld[] = R"JS(
(function () {
  'use strict';
  // The page's JSON text goes on as it is; the program parses it.
  var endpoint = null;
  var waiting = [];
  document.addEventListener('clientbridge:out', function (e) {
    if (typeof e.detail !== 'string') return;
    if (endpoint) endpoint.post(e.detail); else waiting.push(e.detail);
  });
  function announce() { if (endpoint) endpoint.ready(); }
  // Globals of this world are invisible to the page; the view calls this
  // after every load, since a stopped navigation keeps this document.
  window.clientBridgeAnnounce = announce;
  window.addEventListener('hashchange', announce);
  window.addEventListener('popstate', announce);
  new QWebChannel(qt.webChannelTransport, function (channel) {
    endpoint = channel.objects.clientBridge;
    endpoint.deliver.connect(function (text) {
      document.dispatchEvent(new CustomEvent('clientbridge:in', { detail: text }));
    });
    waiting.splice(0).forEach(function (text) { endpoint.post(text); });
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

}  // namespace

QString PageWorldBridgeScript()
{
    return QString::fromUtf8(kPageWorld);
}

QString ChannelWorldBridgeScript()
{
    static const QString script = ChannelLibrary() + QString::fromUtf8(kChannelWorld);
    return script;
}

}  // namespace velqo
