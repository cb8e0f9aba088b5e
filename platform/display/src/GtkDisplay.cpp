// GTK display backend. Each top-level window of the layer becomes a GtkWindow holding a drawing
// area that shows the window's surface; GTK's input events become the layer's messages, posted
// to the window under the pointer (or the capture) and to the focus window.
#include <cstdlib>
#include <map>
#include <thread>

#include <gtk/gtk.h>

#include "WinBase.h"
#include "windows.h"
#include "winlayer/Display.h"
#include "winlayer/Input.h"
#include "winlayer/Painting.h"
#include "winlayer/WindowTable.h"

namespace winlayer {
namespace {

struct ScreenWindow {
  HWND hwnd = nullptr;
  GtkWidget* window = nullptr;
  GtkWidget* fixed = nullptr;  // holds the drawing area and the native views over child windows
  GtkWidget* area = nullptr;
  std::map<HWND, GtkWidget*> views;
  std::map<HWND, RECT> placed;  // where each view was put last
  GtkIMContext* im = nullptr;
  bool syncing = false;  // true while the layer itself moves or resizes the GTK window
  // The size the layer last asked the GTK window for, until a configure event reports it: the
  // events of earlier sizes that come in meanwhile are no resize of the window's own.
  bool sizePending = false;
  int requestedWidth = 0;
  int requestedHeight = 0;
};

class GtkDisplay : public DisplayBackend {
 public:
  bool Start() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    if (!gtk_init_check(nullptr, nullptr)) return false;
    thread_ = std::this_thread::get_id();
    GdkScreen* screen = gdk_screen_get_default();
    if (screen) {
      GdkRectangle area{};
      GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
      if (!monitor) monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
      if (monitor) {
        gdk_monitor_get_workarea(monitor, &area);
        if (area.width > 0 && area.height > 0) SetScreenSize(area.width, area.height);
      }
    }
    SetDisplayBackend(this);
    return true;
  }

  bool IsDisplayThread() const override { return std::this_thread::get_id() == thread_; }

  void WindowCreated(HWND hwnd) override {
    auto object = FindWindowObject(hwnd);
    if (!object) return;
    auto screen = std::make_unique<ScreenWindow>();
    screen->hwnd = hwnd;
    screen->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    bool decorated = (object->style & WS_CAPTION) == WS_CAPTION;
    gtk_window_set_decorated(GTK_WINDOW(screen->window), decorated);
    gtk_window_set_title(GTK_WINDOW(screen->window), object->text.c_str());
    if (object->owner) {
      auto owner = windows_.find(GetAncestor(object->owner, GA_ROOT));
      if (owner != windows_.end()) {
        gtk_window_set_transient_for(GTK_WINDOW(screen->window), GTK_WINDOW(owner->second->window));
      }
    }
    screen->area = gtk_drawing_area_new();
    gtk_widget_set_can_focus(screen->area, TRUE);
    gtk_widget_add_events(screen->area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                            GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                            GDK_LEAVE_NOTIFY_MASK);
    screen->fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(screen->window), screen->fixed);
    gtk_fixed_put(GTK_FIXED(screen->fixed), screen->area, 0, 0);
    screen->im = gtk_im_multicontext_new();
    g_signal_connect(screen->im, "commit", G_CALLBACK(OnCommit), screen.get());
    g_signal_connect(screen->area, "draw", G_CALLBACK(OnDraw), screen.get());
    g_signal_connect(screen->area, "button-press-event", G_CALLBACK(OnButton), screen.get());
    g_signal_connect(screen->area, "button-release-event", G_CALLBACK(OnButton), screen.get());
    g_signal_connect(screen->area, "motion-notify-event", G_CALLBACK(OnMotion), screen.get());
    g_signal_connect(screen->area, "scroll-event", G_CALLBACK(OnScroll), screen.get());
    g_signal_connect(screen->area, "leave-notify-event", G_CALLBACK(OnLeave), screen.get());
    g_signal_connect(screen->window, "key-press-event", G_CALLBACK(OnKey), screen.get());
    g_signal_connect(screen->window, "key-release-event", G_CALLBACK(OnKey), screen.get());
    g_signal_connect(screen->window, "delete-event", G_CALLBACK(OnDelete), screen.get());
    g_signal_connect(screen->window, "configure-event", G_CALLBACK(OnConfigure), screen.get());
    g_signal_connect(screen->window, "focus-in-event", G_CALLBACK(OnFocusIn), screen.get());
    g_signal_connect(screen->window, "focus-out-event", G_CALLBACK(OnFocusOut), screen.get());
    windows_[hwnd] = std::move(screen);
    // A child that became a top-level window takes the native views inside it along.
    for (auto& entry : windows_)
      if (entry.first != hwnd) RehomeViews(*entry.second);
    WindowMoved(hwnd);
  }

  void WindowDestroyed(HWND hwnd) override {
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    std::unique_ptr<ScreenWindow> screen = std::move(it->second);
    windows_.erase(it);
    // A top-level window that became a child keeps its native views, now in its new root's
    // window; the others are destroyed with the window.
    RehomeViews(*screen);
    screen->views.clear();
    g_signal_handlers_disconnect_by_data(screen->window, screen.get());
    g_signal_handlers_disconnect_by_data(screen->area, screen.get());
    g_signal_handlers_disconnect_by_data(screen->im, screen.get());
    g_object_unref(screen->im);
    gtk_widget_destroy(screen->window);
  }

  void WindowShown(HWND hwnd, bool visible) override {
    ScreenWindow* screen = Find(hwnd);
    if (!screen) return;
    if (!visible) {
      gtk_widget_hide(screen->window);
      return;
    }
    WindowMoved(hwnd);  // a maximised window has taken the screen's size by now
    // Native views keep the visibility of their windows (show_all would show hidden ones).
    gtk_widget_show(screen->area);
    gtk_widget_show(screen->fixed);
    gtk_widget_show(screen->window);
    if (IsZoomed(hwnd)) gtk_window_maximize(GTK_WINDOW(screen->window));
    gtk_widget_grab_focus(screen->area);
    gtk_window_present(GTK_WINDOW(screen->window));
  }

  void WindowMoved(HWND hwnd) override {
    ScreenWindow* screen = Find(hwnd);
    auto object = FindWindowObject(hwnd);
    if (!screen || !object) return;
    RECT r = object->rect;
    screen->syncing = true;
    int width = std::max<LONG>(1, r.right - r.left);
    int height = std::max<LONG>(1, r.bottom - r.top);
    int shownWidth = 0, shownHeight = 0;
    gtk_window_get_size(GTK_WINDOW(screen->window), &shownWidth, &shownHeight);
    if (width != shownWidth || height != shownHeight) {
      screen->sizePending = true;
      screen->requestedWidth = width;
      screen->requestedHeight = height;
    }
    gtk_widget_set_size_request(screen->area, width, height);
    gtk_window_resize(GTK_WINDOW(screen->window), width, height);
    gtk_window_move(GTK_WINDOW(screen->window), r.left, r.top);
    screen->syncing = false;
    PlaceViews(*screen);
  }

  bool AttachNativeView(HWND child, void* widget) override {
    ScreenWindow* screen = Find(GetAncestor(child, GA_ROOT));
    if (!screen || !widget) return false;
    DetachNativeView(child);
    GtkWidget* view = GTK_WIDGET(widget);
    screen->views[child] = view;
    screen->placed.erase(child);
    gtk_fixed_put(GTK_FIXED(screen->fixed), view, 0, 0);
    PlaceViews(*screen);
    return true;
  }

  void DetachNativeView(HWND child) override {
    for (auto& entry : windows_) {
      auto it = entry.second->views.find(child);
      if (it == entry.second->views.end()) continue;
      gtk_widget_destroy(it->second);
      entry.second->views.erase(it);
      entry.second->placed.erase(child);
      return;
    }
  }

  void WindowTextChanged(HWND hwnd) override {
    ScreenWindow* screen = Find(hwnd);
    auto object = FindWindowObject(hwnd);
    if (screen && object) gtk_window_set_title(GTK_WINDOW(screen->window), object->text.c_str());
  }

  void Invalidated(HWND topLevel) override {
    if (ScreenWindow* screen = Find(topLevel)) PlaceViews(*screen);
  }

  void SurfaceChanged(HWND topLevel) override {
    if (ScreenWindow* screen = Find(topLevel)) gtk_widget_queue_draw(screen->area);
  }

  void PumpEvents() override {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  void WaitForEvents(int timeoutMs) override {
    GSource* limit = nullptr;
    if (timeoutMs >= 0) {
      limit = g_timeout_source_new(static_cast<guint>(timeoutMs));
      g_source_set_callback(limit, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
      g_source_attach(limit, nullptr);
    }
    g_main_context_iteration(nullptr, TRUE);
    if (limit) {
      g_source_destroy(limit);
      g_source_unref(limit);
    }
  }

  void Wake() override { g_main_context_wakeup(nullptr); }

 private:
  // Native views follow their child windows; a view whose window is gone goes with it.
  static void PlaceViews(ScreenWindow& screen) {
    for (auto it = screen.views.begin(); it != screen.views.end();) {
      HWND child = it->first;
      GtkWidget* view = it->second;
      if (!IsWindow(child)) {
        gtk_widget_destroy(view);
        screen.placed.erase(child);
        it = screen.views.erase(it);
        continue;
      }
      RECT r;
      GetClientRect(child, &r);
      MapWindowPoints(child, screen.hwnd, reinterpret_cast<POINT*>(&r), 2);
      bool visible = IsWindowVisible(child) && r.right > r.left && r.bottom > r.top;
      RECT& placed = screen.placed[child];
      // Moving a view lays the window out again, so only a change moves it.
      if (visible) {
        if (!EqualRect(&placed, &r)) {
          gtk_fixed_move(GTK_FIXED(screen.fixed), view, r.left, r.top);
          gtk_widget_set_size_request(view, r.right - r.left, r.bottom - r.top);
          placed = r;
        }
        if (!gtk_widget_get_visible(view)) gtk_widget_show(view);
      } else if (gtk_widget_get_visible(view)) {
        gtk_widget_hide(view);
      }
      ++it;
    }
  }

  // Moves the views of windows that now lie in another top-level window into that one's.
  void RehomeViews(ScreenWindow& from) {
    for (auto it = from.views.begin(); it != from.views.end();) {
      HWND child = it->first;
      ScreenWindow* to = IsWindow(child) ? Find(GetAncestor(child, GA_ROOT)) : nullptr;
      if (!to || to == &from) {
        ++it;
        continue;
      }
      GtkWidget* view = it->second;
      g_object_ref(view);
      gtk_container_remove(GTK_CONTAINER(from.fixed), view);
      from.placed.erase(child);
      it = from.views.erase(it);
      to->views[child] = view;
      to->placed.erase(child);
      gtk_fixed_put(GTK_FIXED(to->fixed), view, 0, 0);
      g_object_unref(view);
      PlaceViews(*to);
    }
  }

  ScreenWindow* Find(HWND hwnd) {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : it->second.get();
  }

  // The deepest visible, enabled child under a point of the top-level window's client area.
  static HWND TargetAt(HWND top, POINT& point) {
    HWND capture = GetCapture();
    if (capture && IsWindow(capture)) {
      POINT screen = point;
      ClientToScreen(top, &screen);
      ScreenToClient(capture, &screen);
      point = screen;
      return capture;
    }
    HWND target = top;
    for (;;) {
      HWND child = ChildWindowFromPoint(target, point);
      if (!child || child == target || !IsWindowEnabled(child)) break;
      MapWindowPoints(target, child, &point, 1);
      target = child;
    }
    return target;
  }

  // The modifier keys as the event saw them, for GetKeyState and the MK_ flags.
  static void SyncModifiers(guint state) {
    SetKeyDown(VK_SHIFT, (state & GDK_SHIFT_MASK) != 0);
    SetKeyDown(VK_CONTROL, (state & GDK_CONTROL_MASK) != 0);
    SetKeyDown(VK_MENU, (state & GDK_MOD1_MASK) != 0);
  }

  // Shows what the window's surface holds; the layer's queue paints it when it is invalidated.
  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    auto* screen = static_cast<ScreenWindow*>(data);
    if (!IsWindow(screen->hwnd)) return FALSE;
    TracePaint("show", screen->hwnd);
    cairo_surface_t* surface = WindowSurface(screen->hwnd);
    if (surface) {
      cairo_set_source_surface(cr, surface, 0, 0);
      cairo_paint(cr);
      cairo_surface_destroy(surface);
    }
    return TRUE;
  }

  static gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* screen = static_cast<ScreenWindow*>(data);
    if (!IsWindowEnabled(screen->hwnd)) return TRUE;  // a modal window is in front of it
    // The layer tells double clicks itself, by the original platform's rule.
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;
    MouseButton button;
    switch (event->button) {
      case 1: button = MouseButton::Left; break;
      case 2: button = MouseButton::Middle; break;
      case 3: button = MouseButton::Right; break;
      case 8: button = MouseButton::X1; break;
      case 9: button = MouseButton::X2; break;
      default: return TRUE;  // 4 to 7 are wheel steps, which come as scroll events
    }
    POINT point{static_cast<LONG>(event->x), static_cast<LONG>(event->y)};
    HWND target = TargetAt(screen->hwnd, point);
    bool down = event->type == GDK_BUTTON_PRESS;
    if (down) gtk_widget_grab_focus(screen->area);
    SyncModifiers(event->state);
    PostMouseButton(target, button, down, point, event->time);
    return TRUE;
  }

  static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto* screen = static_cast<ScreenWindow*>(data);
    POINT point{static_cast<LONG>(event->x), static_cast<LONG>(event->y)};
    HWND target = TargetAt(screen->hwnd, point);
    SyncModifiers(event->state);
    PostMouseMove(target, point);
    return TRUE;
  }

  // The pointer went off the layer's picture: onto another window, or onto a native view (a web
  // page) lying over it.
  static gboolean OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer data) {
    auto* screen = static_cast<ScreenWindow*>(data);
    if (event->mode != GDK_CROSSING_NORMAL) return FALSE;  // grabs come and go with button presses
    POINT point{static_cast<LONG>(event->x), static_cast<LONG>(event->y)};
    ClientToScreen(screen->hwnd, &point);
    PointerLeft(point);
    return FALSE;
  }

  static gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
    auto* screen = static_cast<ScreenWindow*>(data);
    int delta = 0;
    if (event->direction == GDK_SCROLL_UP) delta = 120;
    if (event->direction == GDK_SCROLL_DOWN) delta = -120;
    if (event->direction == GDK_SCROLL_SMOOTH) delta = static_cast<int>(-event->delta_y * 120);
    if (!delta) return TRUE;
    HWND focus = GetFocus();
    HWND target = focus && GetAncestor(focus, GA_ROOT) == screen->hwnd ? focus : screen->hwnd;
    POINT onScreen{static_cast<LONG>(event->x), static_cast<LONG>(event->y)};
    ClientToScreen(screen->hwnd, &onScreen);
    SyncModifiers(event->state);
    PostMessageA(target, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeyFlags(), static_cast<short>(delta)),
                 MAKELPARAM(onScreen.x, onScreen.y));
    return TRUE;
  }

  static UINT VirtualKey(guint keyval) {
    static const struct {
      guint gdk;
      UINT vk;
    } kKeys[] = {
        {GDK_KEY_BackSpace, VK_BACK}, {GDK_KEY_Tab, VK_TAB},       {GDK_KEY_ISO_Left_Tab, VK_TAB},
        {GDK_KEY_Return, VK_RETURN},  {GDK_KEY_KP_Enter, VK_RETURN}, {GDK_KEY_Escape, VK_ESCAPE},
        {GDK_KEY_space, VK_SPACE},    {GDK_KEY_Page_Up, VK_PRIOR}, {GDK_KEY_Page_Down, VK_NEXT},
        {GDK_KEY_End, VK_END},        {GDK_KEY_Home, VK_HOME},     {GDK_KEY_Left, VK_LEFT},
        {GDK_KEY_Up, VK_UP},          {GDK_KEY_Right, VK_RIGHT},   {GDK_KEY_Down, VK_DOWN},
        {GDK_KEY_Delete, VK_DELETE},  {GDK_KEY_Shift_L, VK_SHIFT}, {GDK_KEY_Shift_R, VK_SHIFT},
        {GDK_KEY_Control_L, VK_CONTROL}, {GDK_KEY_Control_R, VK_CONTROL}, {GDK_KEY_Alt_L, VK_MENU},
        {GDK_KEY_Alt_R, VK_MENU},
    };
    for (const auto& k : kKeys) {
      if (k.gdk == keyval) return k.vk;
    }
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return VK_F1 + (keyval - GDK_KEY_F1);
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return 'A' + (keyval - GDK_KEY_a);
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return 'A' + (keyval - GDK_KEY_A);
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return '0' + (keyval - GDK_KEY_0);
    return 0;
  }

  // The character the original platform's message translation makes of a key that is not text.
  static unsigned ControlCharacter(UINT vk, guint state) {
    switch (vk) {
      case VK_BACK: return 0x08;
      case VK_TAB: return 0x09;
      case VK_RETURN: return 0x0D;
      case VK_ESCAPE: return 0x1B;
      default: break;
    }
    if ((state & GDK_CONTROL_MASK) && vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
    return 0;
  }

  static HWND FocusIn(ScreenWindow* screen) {
    HWND focus = GetFocus();
    return focus && GetAncestor(focus, GA_ROOT) == screen->hwnd ? focus : screen->hwnd;
  }

  static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* screen = static_cast<ScreenWindow*>(data);
    if (!IsWindowEnabled(screen->hwnd)) return TRUE;
    // A native view that took the keyboard (a web page clicked into) gets its keys itself.
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(screen->window));
    if (focus && focus != screen->area) return FALSE;
    HWND target = FocusIn(screen);
    UINT vk = VirtualKey(event->keyval);
    bool down = event->type == GDK_KEY_PRESS;
    SyncModifiers(event->state);
    if (vk) SetKeyDown(static_cast<int>(vk), down);
    if (down && vk) PostMessageA(target, WM_KEYDOWN, vk, 1);
    unsigned control = down && vk ? ControlCharacter(vk, event->state) : 0;
    if (control) {
      PostMessageA(target, WM_CHAR, control, 1);
      return TRUE;
    }
    // Text, from the keyboard or the input method.
    if (!(event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) && gtk_im_context_filter_keypress(screen->im, event)) {
      return TRUE;
    }
    if (!down && vk) PostMessageA(target, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
    return TRUE;
  }

  static void OnCommit(GtkIMContext*, const gchar* text, gpointer data) {
    auto* screen = static_cast<ScreenWindow*>(data);
    HWND target = FocusIn(screen);
    for (const gchar* p = text; p && *p; p = g_utf8_next_char(p)) {
      gunichar c = g_utf8_get_char(p);
      if (c >= 0x20) PostMessageA(target, WM_CHAR, c, 1);
    }
  }

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* screen = static_cast<ScreenWindow*>(data);
    if (IsWindowEnabled(screen->hwnd)) PostMessageA(screen->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    return TRUE;  // the window goes when the layer destroys it
  }

  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    auto* screen = static_cast<ScreenWindow*>(data);
    if (screen->syncing || !IsWindow(screen->hwnd)) return FALSE;
    if (screen->sizePending) {
      if (event->width == screen->requestedWidth && event->height == screen->requestedHeight) screen->sizePending = false;
      return FALSE;
    }
    RECT r;
    GetWindowRect(screen->hwnd, &r);
    if (r.right - r.left != event->width || r.bottom - r.top != event->height) {
      SetWindowPos(screen->hwnd, nullptr, r.left, r.top, event->width, event->height,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
    return FALSE;
  }

  // Keys and buttons held while the window lost the keyboard are up for the layer.
  static gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer) {
    ResetKeyboardState();
    return FALSE;
  }

  static gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
    auto* screen = static_cast<ScreenWindow*>(data);
    gtk_im_context_set_client_window(screen->im, gtk_widget_get_window(screen->area));
    gtk_im_context_focus_in(screen->im);
    return FALSE;
  }

  std::thread::id thread_;
  std::map<HWND, std::unique_ptr<ScreenWindow>> windows_;
};

// Starts the backend in a program that links this library, when a display is there.
struct AutoStart {
  AutoStart() {
    static GtkDisplay display;
    if (std::getenv("WINLAYER_HEADLESS")) return;
    display.Start();
  }
};
AutoStart g_autoStart;

}  // namespace
}  // namespace winlayer
