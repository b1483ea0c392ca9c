/*
 * Carries calls from a page to dispatch_invoke and their answers back. attach_bridge installs the
 * page script and the message handler; on_message parses and checks each call, then builds an
 * InvokeMessage whose resolve and reject share one ReplyChannel. An answer may come later and from
 * another thread, so it is passed through on_main_thread before it touches WebKit.
 */
#include "shell/detail/bridge.hpp"

#include <jsc/jsc.h>

#include <memory>

#include "core/log.hpp"
#include "shell/asset_protocol.hpp"
#include "shell/detail/application_state.hpp"
#include "shell/detail/bridge_script.hpp"
#include "shell/detail/dispatch.hpp"

namespace velmoria {

namespace {

constexpr std::string_view LOG_TARGET = "shell::bridge";

// The page's promise for one call: answered once; a call dropped unanswered is rejected so the
// page never waits for ever.
class ReplyChannel {
 public:
  // Takes its own references to the reply and the context, because an answer can come after
  // on_message has returned.
  ReplyChannel(WebKitScriptMessageReply* reply, JSCContext* context, std::string command)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(add_ref(context)),
        command_(std::move(command)) {}
  ~ReplyChannel() {
    if (!answered_) answer('e', "\"Command " + command_ + " was not answered\"");
    webkit_script_message_reply_unref(reply_);
  }
  ReplyChannel(const ReplyChannel&) = delete;
  ReplyChannel& operator=(const ReplyChannel&) = delete;

  // kind 'o' resolves, 'e' rejects; json is the value as JSON text.
  void answer(char kind, const std::string& json) {
    // The first answer wins; a later resolve or reject does nothing, and the destructor then stays
    // silent.
    if (answered_) return;
    answered_ = true;
    // The status letter goes in front of the JSON: 'o' with {"a":1} becomes o{"a":1}. The page
    // script reads the first character and parses the rest.
    const std::string text = kind + json;
    GObjectPtr<JSCValue> value(jsc_value_new_string(context_.get(), text.c_str()));
    webkit_script_message_reply_return_value(reply_, value.get());
  }

 private:
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
  std::string command_;
  bool answered_ = false;
};

// Invalid UTF-8 in a string is replaced, where the default handler would throw.
std::string dump_json(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Runs on the main thread; from any other thread the answer is posted there.
void on_main_thread(std::function<void()> work) {
  if (g_main_context_is_owner(g_main_context_default())) {
    work();
    return;
  }
  // GLib takes only a plain pointer, so the work moves to the heap. The idle source runs it once,
  // and the destroy callback deletes it when the source is removed.
  auto* job = new std::function<void()>(std::move(work));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// The URI is null until the view has started loading something, which counts as not our page.
bool is_own_page(WebKitWebView* web_view) {
  const char* uri = webkit_web_view_get_uri(web_view);
  return uri != nullptr && is_asset_url(uri);
}

struct ParsedCall {
  std::string token;
  std::string command;
  std::variant<nlohmann::json, std::vector<std::uint8_t>> payload;
};

// Accepts ["token","cmd",args], or ["token","cmd",null,[1,2,255]] for binary data. Parsing without
// exceptions gives a discarded value for bad JSON, which fails the is_array test.
std::optional<ParsedCall> parse_call(const std::string& text) {
  nlohmann::json body = nlohmann::json::parse(text, nullptr, false);
  if (!body.is_array() || body.size() < 3 || !body[0].is_string() || !body[1].is_string()) {
    return std::nullopt;
  }
  ParsedCall call{body[0].get<std::string>(), body[1].get<std::string>(), nlohmann::json()};
  if (body.size() == 4 && body[3].is_array()) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(body[3].size());
    for (const auto& byte : body[3]) {
      // One entry that is negative, fractional or above 255 makes the whole call invalid; nothing
      // is truncated.
      if (!byte.is_number_unsigned() || byte.get<std::uint64_t>() > 255) return std::nullopt;
      bytes.push_back(static_cast<std::uint8_t>(byte.get<std::uint64_t>()));
    }
    call.payload = std::move(bytes);
  } else {
    call.payload = std::move(body[2]);
  }
  return call;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  // The pointer belongs to the signal connection, so it is only borrowed here.
  auto* weak = static_cast<std::weak_ptr<WindowState>*>(data);
  const auto window = weak->lock();
  const auto app = window ? window->app.lock() : nullptr;
  std::optional<ParsedCall> call;
  if (jsc_value_is_string(value)) {
    char* raw = jsc_value_to_string(value);
    // No exception may pass into the C code that emitted the signal, so a failure becomes an
    // unparsed call.
    try {
      call = parse_call(raw);
    } catch (const std::exception&) {
      call.reset();
    }
    g_free(raw);
  }
  // Made before the checks so that a refusal also reaches the page's promise. The command is empty
  // when parsing failed.
  auto reply_channel = std::make_shared<ReplyChannel>(reply, jsc_value_get_context(value),
                                                      call ? call->command : std::string());
  // Only our own top-level page knows the token; frames and other origins are refused.
  if (!call || !app || window->web_view == nullptr || call->token != app->bridge_token ||
      !is_own_page(window->web_view)) {
    log_warn(LOG_TARGET, "refused a call from a page that is not the application's own");
    reply_channel->answer('e', "\"Command refused: not the application's own page\"");
    return TRUE;
  }

  InvokeMessage message;
  message.command = std::move(call->command);
  message.payload = std::move(call->payload);
  message.window_label = window->config.label;
  // Each callback holds the channel. When the last copy goes without an answer, the channel's
  // destructor rejects the promise. The result text is copied because the posted work can outlive
  // the reference.
  message.resolve = [reply_channel](const std::string& result_json) {
    on_main_thread([reply_channel, result_json] { reply_channel->answer('o', result_json); });
  };
  message.reject = [reply_channel](const nlohmann::json& error) {
    on_main_thread([reply_channel, text = dump_json(error)] { reply_channel->answer('e', text); });
  };
  // Held weakly, so a message kept for a late answer does not keep the application state alive
  // through emit; afterwards emit does nothing.
  const std::weak_ptr<ApplicationState> weak_app = app;
  message.emit = [weak_app](const std::string& event, const std::string& payload_json) {
    if (auto live = weak_app.lock()) (void)Application(live).emit(event, payload_json);
  };
  dispatch_invoke(app, std::move(message));
  return TRUE;
}

}  // namespace

void attach_bridge(const std::shared_ptr<WindowState>& window, WebKitUserContentManager* manager) {
  // The application state must be alive here; create_window holds it during the call.
  const auto app = window->app.lock();
  WebKitUserScript* script = webkit_user_script_new(
      bridge_script(app->bridge_token, ASSET_ORIGIN).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      manager, std::string(BRIDGE_HANDLER).c_str(), nullptr);
  // The detail after "::" limits the signal to messages sent to this one handler.
  const std::string signal = "script-message-with-reply-received::" + std::string(BRIDGE_HANDLER);
  // The connection owns a weak pointer, deleted when it is disconnected, so the signal does not
  // keep the window state alive.
  g_signal_connect_data(
      manager, signal.c_str(), G_CALLBACK(on_message), new std::weak_ptr<WindowState>(window),
      [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<WindowState>*>(data); },
      GConnectFlags(0));
}

void run_page_script(WebKitWebView* web_view, const std::string& script) {
  webkit_web_view_evaluate_javascript(web_view, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace velmoria
