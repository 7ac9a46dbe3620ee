/*
 * Joins one top-level GTK window to one WebKit view and carries traffic between the page and the
 * shell. Script messages go to the router with the window's label and the page's origin, and the
 * answers come back through the shell's ordered queue; GTK signals become events for the page or
 * update remembered state. Signal handlers receive the object as a raw pointer, so they must be
 * disconnected before it dies, whether the widget or the object goes first.
 */
#include "platform/gtk/web_window.hpp"

#include "platform/gtk/bridge_script.hpp"
#include "platform/gtk/gtk_shell.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace torvane::gtk {
namespace {

// The colour channels stay on the 0 to 255 scale, but CSS takes alpha from 0 to 1, so an alpha of
// 51 becomes 0.2.
std::string css_colour(const rgba &c) {
  return "rgba(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) +
         "," + std::to_string(c.a / 255.0) + ")";
}

void paint_background(GtkWidget *window, const rgba &colour) {
  const g_object_ptr<GtkCssProvider> css{gtk_css_provider_new()};
  const auto rule = "window { background-color: " + css_colour(colour) + "; }";
  gtk_css_provider_load_from_data(css.get(), rule.c_str(), -1, nullptr);
  // The style context takes its own reference to the provider, so releasing ours on return leaves
  // the colour in place.
  gtk_style_context_add_provider(gtk_widget_get_style_context(window),
                                 GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void set_icon(GtkWindow *window, const icon_image &icon) {
  if (icon.rgba.empty()) {
    return;
  }
  // The bytes are copied and the pixbuf keeps a reference to the copy, so the icon may outlive its
  // source. Rows are packed RGBA without padding: a width of 32 gives a row stride of 128 bytes,
  // and the data must hold that many for every row.
  const g_bytes_ptr bytes{g_bytes_new(icon.rgba.data(), icon.rgba.size())};
  const g_object_ptr<GdkPixbuf> pixbuf{gdk_pixbuf_new_from_bytes(
      bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4)};
  gtk_window_set_icon(window, pixbuf.get());
}

// The page's own pattern for user scripts: the top frame of our pages only.
std::string allow_pattern(const std::string &origin) { return origin + "/*"; }

} // namespace

web_window::web_window(shell &owner, const window_config &config, WebKitWebContext *context)
    : m_owner{owner}, m_label{config.label}, m_window{gtk_window_new(GTK_WINDOW_TOPLEVEL)},
      m_content{webkit_user_content_manager_new()},
      m_message_handler{g_signal_connect(m_content.get(),
                                         "script-message-with-reply-received::torvane",
                                         G_CALLBACK(on_message), this)} {
  const auto &app = owner.context();

  std::vector<std::string> patterns;
  std::ranges::transform(app.default_capability.origins, std::back_inserter(patterns),
                         allow_pattern);
  // These pointers refer into the strings of `patterns`, so that vector must be complete before
  // they are taken and must stay unchanged while scripts are added. WebKit finds the end of the
  // list by the closing null.
  std::vector<const gchar *> allow;
  std::ranges::transform(patterns, std::back_inserter(allow),
                         [](const std::string &p) { return p.c_str(); });
  allow.push_back(nullptr);

  const auto add_script = [&](const std::string &source) {
    WebKitUserScript *const script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow.data(), nullptr);
    webkit_user_content_manager_add_script(m_content.get(), script);
    // The content manager holds its own reference once the script is added, so ours is dropped
    // here.
    webkit_user_script_unref(script);
  };
  add_script(bridge_script(m_label));
  for (const auto &source : owner.page_scripts()) {
    add_script(source);
  }
  // The signal was connected in the initialiser list, before the name is registered, so no message
  // can arrive while nobody listens.
  webkit_user_content_manager_register_script_message_handler_with_reply(m_content.get(), "torvane",
                                                                         nullptr);

  const g_object_ptr<WebKitSettings> settings{webkit_settings_new()};
  webkit_settings_set_enable_developer_extras(settings.get(), TORVANE_DEVELOPER_EXTRAS);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  // The context and the content manager can only be given at construction, which is why the view
  // is made from properties rather than configured afterwards.
  m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                        "user-content-manager", m_content.get(), "settings",
                                        settings.get(), nullptr));
  const GdkRGBA background{config.background.r / 255.0, config.background.g / 255.0,
                           config.background.b / 255.0, config.background.a / 255.0};
  webkit_web_view_set_background_color(m_view, &background);
  g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(m_view, "load-changed", G_CALLBACK(on_load_changed), this);

  auto *const win = GTK_WINDOW(m_window);
  gtk_window_set_title(win, config.title.c_str());
  gtk_window_set_default_size(win, config.width, config.height);
  // Only the minimum size is flagged as valid in the hints call, so the other fields, left at
  // zero, are ignored.
  GdkGeometry limits{};
  limits.min_width = config.min_width;
  limits.min_height = config.min_height;
  gtk_window_set_geometry_hints(win, nullptr, &limits, GDK_HINT_MIN_SIZE);
  // A position counts only when both coordinates are given; with x alone the window is centred if
  // the configuration asks for it, or else placed by the window manager.
  if (config.x && config.y) {
    gtk_window_move(win, *config.x, *config.y);
  } else if (config.center) {
    gtk_window_set_position(win, GTK_WIN_POS_CENTER);
  }
  gtk_window_set_resizable(win, config.resizable ? TRUE : FALSE);
  set_always_on_top(config.always_on_top);
  gtk_window_set_focus_on_map(win, config.focus ? TRUE : FALSE);
  paint_background(m_window, config.background);
  set_icon(win, app.default_icon);
  // The container takes over the view's floating reference, so `m_view` is a borrowed pointer that
  // is valid only as long as the window's widget tree.
  gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
  g_signal_connect(m_window, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(m_window, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(m_window, "window-state-event", G_CALLBACK(on_state), this);

  // Loading starts last, so that the first document already gets the scripts and its navigation
  // passes through on_decide_policy.
  webkit_web_view_load_uri(m_view, config.url.c_str());
  gtk_widget_show_all(m_window);
}

web_window::~web_window() {
  // Disconnect first so no handler runs on a half-destroyed object.
  g_signal_handler_disconnect(m_content.get(), m_message_handler);
  if (m_view != nullptr) {
    g_signal_handlers_disconnect_by_data(m_view, this);
  }
  // After on_destroy both pointers are null and there is nothing left to tear down. Otherwise the
  // handlers must go before the destroy call, which would emit "destroy" and have on_destroy
  // report the window closed while this object is already being destroyed.
  if (m_window != nullptr) {
    g_signal_handlers_disconnect_by_data(m_window, this);
    gtk_widget_destroy(m_window);
  }
  webkit_user_content_manager_unregister_script_message_handler(m_content.get(), "torvane");
}

// Reads the view's current address, so the answer changes as the page navigates; before there is
// any address it is an empty string.
std::string web_window::origin() const {
  const char *const uri = webkit_web_view_get_uri(m_view);
  return uri == nullptr ? std::string{} : origin_of(uri);
}

// Does not wait for the script, and with no callback given, its result and any exception it throws
// are not reported to the caller.
void web_window::evaluate(const std::string &script) const {
  webkit_web_view_evaluate_javascript(m_view, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void web_window::set_always_on_top(bool on) {
  // Remembers what was asked for, not what happened: the window manager is free to ignore the
  // request.
  m_on_top = on;
  gtk_window_set_keep_above(window(), on ? TRUE : FALSE);
}

// GTK measures in logical pixels, while callers get device pixels: 800 by 600 at a scale factor of
// 2 is returned as 1600 by 1200. The other size and position getters scale in the same way.
web_window::pair web_window::inner_size() const {
  const int scale = gtk_widget_get_scale_factor(m_window);
  int width = 0;
  int height = 0;
  gtk_window_get_size(window(), &width, &height);
  return {width * scale, height * scale};
}

web_window::pair web_window::outer_size() const {
  GdkWindow *const surface = gtk_widget_get_window(m_window);
  // Until the widget is realized it has no GDK window and so no known frame; the inner size stands
  // in for it.
  if (surface == nullptr) {
    return inner_size();
  }
  const int scale = gtk_widget_get_scale_factor(m_window);
  GdkRectangle frame{};
  gdk_window_get_frame_extents(surface, &frame);
  return {frame.width * scale, frame.height * scale};
}

web_window::pair web_window::inner_position() const {
  GdkWindow *const surface = gtk_widget_get_window(m_window);
  if (surface == nullptr) {
    return outer_position();
  }
  const int scale = gtk_widget_get_scale_factor(m_window);
  int x = 0;
  int y = 0;
  gdk_window_get_origin(surface, &x, &y);
  return {x * scale, y * scale};
}

web_window::pair web_window::outer_position() const {
  const int scale = gtk_widget_get_scale_factor(m_window);
  GdkWindow *const surface = gtk_widget_get_window(m_window);
  // Without a GDK window there are no frame extents to read, so GTK's own idea of the position is
  // used. inner_position falls back to this too.
  if (surface == nullptr) {
    int x = 0;
    int y = 0;
    gtk_window_get_position(window(), &x, &y);
    return {x * scale, y * scale};
  }
  GdkRectangle frame{};
  gdk_window_get_frame_extents(surface, &frame);
  return {frame.x * scale, frame.y * scale};
}

// GTK sends the same event for moves and resizes, so both values are compared with the last ones
// seen and only a real change is emitted: dragging a window without resizing it yields
// "shell:moved" alone. Returning FALSE lets GTK go on to its own handling, which the layout
// depends on.
gboolean web_window::on_configure(GtkWidget * /*widget*/, GdkEvent * /*event*/, gpointer self) {
  auto &window = *static_cast<web_window *>(self);
  const auto size = window.inner_size();
  const auto position = window.outer_position();
  auto &events = window.m_owner.events();
  if (size != window.m_last_size) {
    window.m_last_size = size;
    events.emit_to(window.m_label, "shell:resized",
                   {{"width", size.first}, {"height", size.second}});
  }
  if (position != window.m_last_position) {
    window.m_last_position = position;
    events.emit_to(window.m_label, "shell:moved", {{"x", position.first}, {"y", position.second}});
  }
  return FALSE;
}

gboolean web_window::on_state(GtkWidget * /*widget*/, GdkEventWindowState *event, gpointer self) {
  auto &window = *static_cast<web_window *>(self);
  // The event carries the whole new state rather than just the changed bits, so restoring the
  // window clears the flag as well.
  window.m_minimized = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  return FALSE;
}

// Compares complete origins for equality, not address prefixes; the path plays no part beyond what
// origin_of makes of it.
bool web_window::is_own_page(std::string_view uri) const {
  const auto &origins = m_owner.context().default_capability.origins;
  return std::ranges::find(origins, origin_of(uri)) != origins.end();
}

// Returning TRUE tells WebKit that the message is taken and the reply may come later, so each path
// must end in `answer` being called.
gboolean web_window::on_message(WebKitUserContentManager * /*manager*/, JSCValue *value,
                                WebKitScriptMessageReply *reply, gpointer self) {
  auto &window = *static_cast<web_window *>(self);
  // Held until the command answers, which may be after a dialog or a download.
  std::shared_ptr<WebKitScriptMessageReply> held{webkit_script_message_reply_ref(reply),
                                                 webkit_script_message_reply_unref};
  // The reply value has to be created in the page's script context, possibly long after this
  // handler returns, so the context is kept alive along with the reply.
  std::shared_ptr<JSCContext> js{JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))),
                                 g_object_unref};
  // Replies queue behind channel messages posted earlier, so those arrive first.
  const reply_fn answer = [held, js](result<nlohmann::json> outcome) {
    shell::run_in_order([held, js, outcome = std::move(outcome)] {
      // A failed command still returns normally to the script, as an envelope with ok set to false
      // and the error text; the page tells the two apart by that field.
      const auto envelope = outcome
                                ? nlohmann::json{{"ok", true}, {"value", outcome.value()}}
                                : nlohmann::json{{"ok", false}, {"error", outcome.err().message}};
      // By default dump throws on invalid UTF-8, for instance in a file name; here the bad bytes
      // become replacement characters and the page still gets an answer.
      const auto text = envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      const g_object_ptr<JSCValue> reply_value{jsc_value_new_string(js.get(), text.c_str())};
      webkit_script_message_reply_return_value(held.get(), reply_value.get());
    });
  };
  if (jsc_value_is_string(value) == FALSE) {
    answer(error{errc::bad_message, "malformed bridge message: not a string"});
    return TRUE;
  }
  const g_string_ptr raw{jsc_value_to_string(value)};
  // Label and origin are taken from the window, not from the message text, and are fixed now, so a
  // navigation before the answer does not change who asked.
  window.m_owner.commands().dispatch(raw.get(), caller{window.m_label, window.origin()}, answer);
  return TRUE;
}

// TRUE means the decision has been made here, by download or ignore; FALSE leaves it to WebKit,
// which by default lets the load proceed.
gboolean web_window::on_decide_policy(WebKitWebView * /*view*/, WebKitPolicyDecision *decision,
                                      WebKitPolicyDecisionType type, gpointer self) {
  const auto &window = *static_cast<web_window *>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto *const action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char *const uri =
        webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A link to a Blob of our own page (<a download>, the fills export) is a file to save, never
    // a page to show.
    const std::string_view address = uri == nullptr ? "" : uri;
    constexpr std::string_view blob = "blob:";
    // What follows the five characters of the prefix is the address of the page that created the
    // Blob, so the ordinary ownership check can be applied to it.
    if (address.starts_with(blob) && window.is_own_page(address.substr(blob.size()))) {
      webkit_policy_decision_download(decision);
      return TRUE;
    }
    // A window only ever shows our own pages; anything else would get the bridge's grants.
    if (!window.is_own_page(address)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // Requests for a new window are dropped whatever their target, our own pages included; windows
    // are opened through the shell instead.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // What the view cannot show is saved instead of silently dropped.
    auto *const response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_mime_type_supported(response) == FALSE) {
      webkit_policy_decision_download(decision);
      return TRUE;
    }
  }
  return FALSE;
}

// Acts on the commit, not on the start of the load: until then the old document is still showing
// and would lose its listeners even if the navigation failed.
void web_window::on_load_changed(WebKitWebView * /*view*/, WebKitLoadEvent event, gpointer self) {
  auto &window = *static_cast<web_window *>(self);
  // A new document starts with no listeners; the old page's receivers are gone.
  if (event == WEBKIT_LOAD_COMMITTED) {
    window.m_owner.events().forget_window(window.m_label);
  }
}

// Runs when GTK destroys the widget first. Clearing the pointers makes the destructor skip the
// widgets; the message handler sits on the content manager, which the object still holds, and is
// left for the destructor to disconnect.
void web_window::on_destroy(GtkWidget * /*widget*/, gpointer self) {
  auto &window = *static_cast<web_window *>(self);
  g_signal_handlers_disconnect_by_data(window.m_view, self);
  g_signal_handlers_disconnect_by_data(window.m_window, self);
  window.m_window = nullptr;
  window.m_view = nullptr;
  // The label is copied because window_closed takes it by reference and the member dies with the
  // window during that call. Nothing may touch `window` afterwards.
  const auto label = window.m_label;
  window.m_owner.window_closed(label); // destroys `window`
}

} // namespace torvane::gtk
