// SPDX-License-Identifier: MIT
#include "frontends/sdl/x11_surface.h"

#include <SDL_syswm.h>

#if defined(COIL_HAVE_XSHM) && defined(SDL_VIDEO_DRIVER_X11)

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

// Shows pixels through an XImage in shared memory, over SDL's own X connection. open() checks the
// server and the visual and makes the graphics context; pixels() then creates or reuses a segment
// for the size asked, and put() sends rectangles of it, doing nothing while there is no image. A
// non-null image in Parts means the segment is attached on both sides. Built without XShm or SDL's
// X11 driver, open() returns null.
struct X11Surface::Parts {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
};

namespace {

bool g_refused = false;

// Xlib's default handler ends the process on an error; this one only records it.
int note_refusal(Display*, XErrorEvent*) {
  g_refused = true;
  return 0;
}

// The lowest-addressed byte of 1 is 1 on a little-endian host and 0 on a big-endian one.
bool little_endian() {
  const std::uint32_t one = 1;
  return *reinterpret_cast<const std::uint8_t*>(&one) == 1;
}

}  // namespace

std::unique_ptr<X11Surface> X11Surface::open(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL fills the structure only for a caller that states its version first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  auto p = std::make_unique<Parts>();
  p->display = info.info.x11.display;
  p->window = info.info.x11.window;
  if (!XShmQueryExtension(p->display)) return nullptr;
  XWindowAttributes a;
  if (!XGetWindowAttributes(p->display, p->window, &a) || !a.visual) return nullptr;
  // The canvas's own layout, so that the picture is drawn straight into the shared pixels. SDL
  // may choose a DirectColor visual; it sets its colour map to the identity.
  const bool true_colours = a.visual->c_class == TrueColor || a.visual->c_class == DirectColor;
  if (!true_colours || a.visual->red_mask != 0xFF0000 || a.visual->green_mask != 0xFF00 ||
      a.visual->blue_mask != 0xFF)
    return nullptr;
  p->visual = a.visual;
  p->depth = a.depth;
  XGCValues values{};
  values.graphics_exposures = False;  // no event comes back for a put
  p->gc = XCreateGC(p->display, p->window, GCGraphicsExposures, &values);
  if (!p->gc) return nullptr;
  return std::unique_ptr<X11Surface>(new X11Surface(std::move(p)));
}

X11Surface::X11Surface(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

X11Surface::~X11Surface() {
  release();
  // This uses SDL's connection, so the surface must go before SDL closes it.
  XFreeGC(parts_->display, parts_->gc);
}

void X11Surface::release() {
  Parts& p = *parts_;
  if (!p.image) return;
  // p.shm is cleared last because both the detach and shmdt read it.
  XShmDetach(p.display, &p.shm);
  XDestroyImage(p.image);  // the structure only: the pixels are the segment's
  shmdt(p.shm.shmaddr);
  p.image = nullptr;
  p.shm = {};
  w_ = h_ = stride_ = 0;
}

std::uint32_t* X11Surface::pixels(int w, int h) {
  Parts& p = *parts_;
  // An unchanged size keeps the same memory and what was drawn in it.
  if (p.image && w == w_ && h == h_) return reinterpret_cast<std::uint32_t*>(p.image->data);
  release();
  if (w <= 0 || h <= 0) return nullptr;
  XImage* image = XShmCreateImage(p.display, p.visual, unsigned(p.depth), ZPixmap, nullptr, &p.shm,
                                  unsigned(w), unsigned(h));
  if (!image) return nullptr;
  // Pixels are written as whole host integers, so rows must divide into 4-byte units and the byte
  // order must match ours.
  const bool ours = image->bits_per_pixel == 32 && image->bytes_per_line % 4 == 0 &&
                    (image->byte_order == LSBFirst) == little_endian();
  const int id = ours ? shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * std::size_t(h),
                               IPC_CREAT | 0600)
                      : -1;
  // shmat reports failure as -1, not null, so a skipped attach takes the same value and one test
  // covers both.
  void* at = id >= 0 ? shmat(id, nullptr, 0) : reinterpret_cast<void*>(-1);
  if (at == reinterpret_cast<void*>(-1)) {
    // A segment outlives the process unless it is removed.
    if (id >= 0) shmctl(id, IPC_RMID, nullptr);
    XDestroyImage(image);
    p.shm = {};
    return nullptr;
  }
  p.shm.shmid = id;
  p.shm.shmaddr = image->data = static_cast<char*>(at);
  p.shm.readOnly = False;
  // A server elsewhere cannot attach our memory: it says so in an error, which is waited for
  // here, once per size.
  XSync(p.display, False);
  // The sync above has already delivered errors of earlier requests to the old handler, so they
  // are not taken for a refusal.
  g_refused = false;
  XErrorHandler previous = XSetErrorHandler(note_refusal);
  XShmAttach(p.display, &p.shm);
  // Waits for the attach's error to arrive while note_refusal is still installed.
  XSync(p.display, False);
  XSetErrorHandler(previous);
  // Gone as soon as both sides let go of it, however the program ends.
  shmctl(id, IPC_RMID, nullptr);
  // The image is not yet in p.image, so release() would not free it; it is undone here.
  if (g_refused) {
    XDestroyImage(image);
    shmdt(at);
    p.shm = {};
    return nullptr;
  }
  p.image = image;
  w_ = w;
  h_ = h;
  // In pixels, not bytes: a row of 2560 bytes gives 640.
  stride_ = image->bytes_per_line / 4;
  return reinterpret_cast<std::uint32_t*>(image->data);
}

void X11Surface::put(const SDL_Rect* rects, int n) {
  Parts& p = *parts_;
  if (!p.image) return;
  for (int i = 0; i < n; ++i) {
    const SDL_Rect& r = rects[i];
    // Source and destination coordinates are the same, and the last argument asks for no
    // completion event.
    XShmPutImage(p.display, p.window, p.gc, p.image, r.x, r.y, r.x, r.y, unsigned(r.w),
                 unsigned(r.h), False);
  }
  // Sends the queued requests without waiting for a reply.
  XFlush(p.display);
}

#else

struct X11Surface::Parts {};

// No surface is ever made in this build; the members below only complete the class.
std::unique_ptr<X11Surface> X11Surface::open(SDL_Window*) { return nullptr; }
X11Surface::X11Surface(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
X11Surface::~X11Surface() = default;
void X11Surface::release() {}
std::uint32_t* X11Surface::pixels(int, int) { return nullptr; }
void X11Surface::put(const SDL_Rect*, int) {}

#endif
