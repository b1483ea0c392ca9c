/*
 * Produces the JavaScript side of the bridge from one template. bridge_script copies the template
 * and fills in the token, the origin and the handler name, and the result runs before the page's
 * own scripts. The array it posts and the prefixed reply it reads must match parse_call and
 * ReplyChannel in bridge.cpp.
 */
#include "shell/detail/bridge_script.hpp"

#include "core/json_writer.hpp"

namespace velmoria {

namespace {

// The host comparison covers custom schemes, whose location.origin may read "null". postMessage
// and the JSON functions are captured first, so a page that replaces them later does not change or
// observe calls. listen stores its handler before calling the shell, so an event that arrives at
// once finds it, and removes it again if the call fails. Handler numbers restart at 1 in each
// document, and __SHELL_DISPATCH__ ignores numbers it does not know.
constexpr std::string_view SCRIPT = R"JS((() => {
  if (location.origin !== ORIGIN && location.protocol + "//" + location.host !== ORIGIN) return;
  const channel = window.webkit.messageHandlers.HANDLER;
  const post = channel.postMessage.bind(channel);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const handlers = new Map();
  let nextHandler = 1;

  function invoke(cmd, args) {
    try {
      let body;
      if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
        const view = args instanceof ArrayBuffer
          ? new Uint8Array(args)
          : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
        body = stringify([TOKEN, String(cmd), null, Array.from(view)]);
      } else {
        body = stringify([TOKEN, String(cmd), args === undefined ? {} : args]);
      }
      return post(body).then((reply) => {
        const value = parse(reply.slice(1));
        if (reply[0] === "e") throw value;
        return value;
      });
    } catch (error) {
      return Promise.reject(String(error));
    }
  }

  async function listen(event, handler) {
    const id = nextHandler++;
    handlers.set(id, handler);
    let eventId;
    try {
      eventId = await invoke("plugin:event|listen", { event, target: { kind: "Any" }, handler: id });
    } catch (error) {
      handlers.delete(id);
      throw error;
    }
    return () => {
      handlers.delete(id);
      invoke("plugin:event|unlisten", { event, eventId }).catch(() => {});
    };
  }

  Object.defineProperty(window, "__SHELL__", {
    value: Object.freeze({ invoke, listen }), writable: false, configurable: false,
  });
  Object.defineProperty(window, "__SHELL_DISPATCH__", {
    value: (handlerId, record) => {
      const handler = handlers.get(handlerId);
      if (!handler) return;
      try { handler(record); } catch (error) { console.error(error); }
    },
    writable: false, configurable: false,
  });

  let permission = "default";
  invoke("plugin:notification|is_permission_granted", {})
    .then((granted) => { permission = granted ? "granted" : "denied"; }, () => {});
  class ShellNotification {
    constructor(title, options = {}) {
      this.title = String(title);
      this.body = options.body;
      this.icon = options.icon;
      invoke("plugin:notification|notify", {
        options: { title: this.title, body: options.body, icon: options.icon },
      }).catch((error) => console.error(error));
    }
    static get permission() { return permission; }
    static requestPermission(callback) {
      return invoke("plugin:notification|request_permission", {}).then((state) => {
        permission = state;
        if (typeof callback === "function") callback(state);
        return state;
      });
    }
    close() {}
  }
  Object.defineProperty(window, "Notification", { value: ShellNotification, configurable: true });

  const EXTERNAL = /^(https?:\/\/|mailto:|tel:)/i;
  document.addEventListener("keydown", (event) => {
    if (event.ctrlKey && event.shiftKey && (event.key === "I" || event.key === "i")) {
      event.preventDefault();
      invoke("plugin:webview|internal_toggle_devtools", {}).catch(() => {});
    }
  }, true);
  document.addEventListener("click", (event) => {
    const link = event.target instanceof Element ? event.target.closest("a[href]") : null;
    if (!link || link.target !== "_blank" || !EXTERNAL.test(link.href)) return;
    event.preventDefault();
    invoke("plugin:shell|open", { path: link.href }).catch((error) => console.error(error));
  }, true);
  document.addEventListener("dblclick", (event) => {
    const region = event.target instanceof Element
      ? event.target.closest("[data-shell-drag-region]") : null;
    if (region) invoke("plugin:window|internal_toggle_maximize", {}).catch(() => {});
  }, true);
})();
)JS";

// Continues after the inserted text, so a replacement that contains the searched word is not
// replaced again: X to XX in "aXb" gives "aXXb" and the search resumes at 3. The searched text
// must not be empty, or the loop would not end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

}  // namespace

std::string bridge_script(std::string_view token, std::string_view origin) {
  std::string script(SCRIPT);
  // Placeholders are matched by case, so names such as handler are untouched. Each pass also sees
  // text inserted earlier, so the token must not contain ORIGIN or HANDLER, nor the origin
  // HANDLER.
  replace_all(script, "TOKEN", json_quote(token));
  replace_all(script, "ORIGIN", json_quote(origin));
  // Inserted without quotes as a property name, so it must be a valid JavaScript identifier,
  // unlike the two quoted values above.
  replace_all(script, "HANDLER", std::string(BRIDGE_HANDLER));
  return script;
}

}  // namespace velmoria
