/*
 * Pairs one GTK top-level window with its WebKit view and keeps the state that window commands
 * read back. GTK and WebKit report to static handlers, which get the object as an untyped self
 * pointer. Such a pointer does not follow a move, so the object stays at one address and copy and
 * move are deleted. The label, window, view, on-top and minimized getters return stored members.
 */
#pragma once

#include "config/app_config.hpp"
#include "platform/gtk/glib_ptr.hpp"

#include <gtk/gtk.h>
#include <string>
#include <utility>
#include <webkit2/webkit2.h>

namespace torvane::gtk {

class shell;

// One top-level window with its web view. The view has a content manager of its own, so a
// script message always knows which window sent it.
class web_window {
public:
  web_window(shell &owner, const window_config &config, WebKitWebContext *context);
  web_window(const web_window &) = delete;
  web_window &operator=(const web_window &) = delete;
  web_window(web_window &&) = delete;
  web_window &operator=(web_window &&) = delete;
  ~web_window();

  [[nodiscard]] const std::string &label() const noexcept { return m_label; }
  // The cast lets null through, and m_window starts out null.
  [[nodiscard]] GtkWindow *window() const noexcept { return GTK_WINDOW(m_window); }
  [[nodiscard]] WebKitWebView *view() const noexcept { return m_view; }
  [[nodiscard]] std::string origin() const;

  void evaluate(const std::string &script) const;

  void set_always_on_top(bool on);
  // Answered from the stored flag, since GTK 3 has a setter for keep-above but no getter to match.
  [[nodiscard]] bool always_on_top() const noexcept { return m_on_top; }
  [[nodiscard]] bool is_minimized() const noexcept { return m_minimized; }

  // Physical pixels.
  using pair = std::pair<int, int>;
  // The width comes first and the height second; positions hold x, then y.
  [[nodiscard]] pair inner_size() const;
  [[nodiscard]] pair outer_size() const;
  [[nodiscard]] pair inner_position() const;
  [[nodiscard]] pair outer_position() const;

private:
  static gboolean on_message(WebKitUserContentManager *manager, JSCValue *value,
                             WebKitScriptMessageReply *reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView *view, WebKitPolicyDecision *decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer self);
  static void on_destroy(GtkWidget *widget, gpointer self);
  static gboolean on_configure(GtkWidget *widget, GdkEvent *event, gpointer self);
  static gboolean on_state(GtkWidget *widget, GdkEventWindowState *event, gpointer self);

  [[nodiscard]] bool is_own_page(std::string_view uri) const;

  // Held by reference, so the shell has to outlive the window.
  shell &m_owner;
  std::string m_label;
  GtkWidget *m_window = nullptr; // owned by GTK's list of top-levels until destroyed
  WebKitWebView *m_view = nullptr;
  g_object_ptr<WebKitUserContentManager> m_content;
  // GObject gives successful connections ids above zero, so zero means not connected.
  gulong m_message_handler = 0;
  bool m_on_top = false;
  bool m_minimized = false;
  // No real width or height is negative, so this start value cannot be mistaken for a size.
  pair m_last_size{-1, -1};
  pair m_last_position{-1, -1};
};

} // namespace torvane::gtk
