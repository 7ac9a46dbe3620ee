/*
 * Lets std::unique_ptr release GLib memory with the call that matches each kind. unique_ptr skips
 * its deleter on null, so the GLib functions are not reached with a null pointer that way.
 */
#pragma once

#include <glib-object.h>
#include <memory>

namespace torvane::gtk {

struct g_object_deleter {
  void operator()(gpointer p) const noexcept { g_object_unref(p); }
};
struct g_free_deleter {
  void operator()(gpointer p) const noexcept { g_free(p); }
};
struct g_error_deleter {
  void operator()(GError *e) const noexcept { g_error_free(e); }
};
struct g_bytes_deleter {
  void operator()(GBytes *b) const noexcept { g_bytes_unref(b); }
};

template <class T> using g_object_ptr = std::unique_ptr<T, g_object_deleter>;
using g_string_ptr = std::unique_ptr<gchar, g_free_deleter>;
using g_error_ptr = std::unique_ptr<GError, g_error_deleter>;
using g_bytes_ptr = std::unique_ptr<GBytes, g_bytes_deleter>;

// For "transfer none" handles that we keep.
template <class T> g_object_ptr<T> retain(T *p) {
  // Adds a reference for the returned pointer to drop later, so the lender's own reference is
  // untouched.
  return g_object_ptr<T>{static_cast<T *>(g_object_ref(p))};
}

} // namespace torvane::gtk
