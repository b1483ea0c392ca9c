/*
 * Gives the application its own WebKit context and answers the page's asset requests from memory.
 * web_context_in builds the context, and register_asset_scheme, which needs it already stored in
 * the application state, attaches the request callback. From then on WebKit calls on_asset_request
 * for each load over the scheme, and serve_request turns the asset into a response stream with its
 * headers. Failures end the request with an error, so the page is not left waiting.
 */
#include "shell/detail/web_context.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <exception>
#include <string>

#include "shell/asset_protocol.hpp"
#include "shell/detail/application_state.hpp"

namespace velmoria {

namespace {

// WebKit does not take over the error, so it is freed here after the call.
void finish_with_error(WebKitURISchemeRequest* request, const std::string& text) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serve_request(WebKitURISchemeRequest* request, gpointer data) {
  // The lock holds the application state until the request is answered; once the state is gone,
  // the request can only fail.
  const auto app = static_cast<std::weak_ptr<ApplicationState>*>(data)->lock();
  if (!app) {
    finish_with_error(request, "application gone");
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto served = serve_asset(app->context.assets, app->context.config.content_security_policy,
                            path == nullptr ? "/" : path);
  if (!served) {
    finish_with_error(request, served.error());
    return;
  }
  // The body moves to the heap so that the bytes can point into it without a copy. The free
  // function deletes the string when the last reference to the bytes goes, which may be long after
  // this function has returned.
  auto* body = new std::string(std::move(served->body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); },
      body);
  // The stream takes its own reference to the bytes, so the g_bytes_unref at the end drops only
  // the local one and WebKit can still read the body.
  const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  const GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  webkit_uri_scheme_response_set_content_type(response.get(), served->content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", served->content_type.c_str());
  if (served->content_security_policy) {
    soup_message_headers_append(headers, "Content-Security-Policy",
                                served->content_security_policy->c_str());
  }
  // The response takes ownership of the headers, so they must not be freed here.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
  g_bytes_unref(bytes);
}

// WebKit calls this from C code, which an exception must not unwind through; it becomes a failed
// request instead.
void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  try {
    serve_request(request, data);
  } catch (const std::exception& error) {
    finish_with_error(request, error.what());
  }
}

}  // namespace

GObjectPtr<WebKitWebContext> web_context_in(const std::filesystem::path& data_dir) {
  // WebKit's defaults are directories named after the program, beside other programs' data.
  const std::string data = (data_dir / "webkit" / "data").string();
  const std::string cache = (data_dir / "webkit" / "cache").string();
  // The null ends the list of property names and values. The context keeps its own reference to
  // the manager, so the local pointer may go when the function returns.
  GObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  return GObjectPtr<WebKitWebContext>(
      webkit_web_context_new_with_website_data_manager(manager.get()));
}

void register_asset_scheme(const std::shared_ptr<ApplicationState>& app) {
  WebKitWebContext* context = app->web_context.get();
  const std::string scheme(ASSET_SCHEME);
  // The application state owns this context, so a shared pointer in the callback data would form a
  // cycle and keep both alive. WebKit runs the deleter when it drops the callback.
  webkit_web_context_register_uri_scheme(
      context, scheme.c_str(), on_asset_request, new std::weak_ptr<ApplicationState>(app),
      [](gpointer data) { delete static_cast<std::weak_ptr<ApplicationState>*>(data); });
  // A secure context for the page, and module scripts with crossorigin load from it.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace velmoria
