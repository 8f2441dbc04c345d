// X11Presenter on xcb: the window's visual checked against the pixels it is given, memory shared
// through memfd and MIT-SHM 1.2, and PutImage requests where the server shares none.
#include "platform/linux/x11/x11_presenter.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace qm::platform {

namespace {

constexpr std::uint8_t kDepth = 24;

// xcb hands replies over as malloc'd blocks.
template <typename T>
struct Reply {
  T* p;
  explicit Reply(T* reply) : p(reply) {}
  ~Reply() { std::free(p); }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// True when the server takes the window's pixels as 32-bit 0x00RRGGBB words in our byte order.
bool TakesOurPixels(xcb_connection_t* c, std::uint32_t window) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const auto ourOrder = std::endian::native == std::endian::little ? XCB_IMAGE_ORDER_LSB_FIRST
                                                                   : XCB_IMAGE_ORDER_MSB_FIRST;
  if (setup->image_byte_order != ourOrder) return false;
  bool thirtyTwoBits = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f))
    if (f.data->depth == kDepth) thirtyTwoBits = f.data->bits_per_pixel == 32;
  if (!thirtyTwoBits) return false;

  const Reply attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  const Reply geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  if (!attributes || !geometry || geometry->depth != kDepth) return false;
  for (auto s = xcb_setup_roots_iterator(setup); s.rem > 0; xcb_screen_next(&s)) {
    for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem > 0; xcb_depth_next(&d)) {
      if (d.data->depth != kDepth) continue;
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
        if (v.data->visual_id != attributes->visual) continue;
        return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000u &&
               v.data->green_mask == 0x00FF00u && v.data->blue_mask == 0x0000FFu;
      }
    }
  }
  return false;
}

// Memory of `bytes` that the server maps as well, read-only; nullptr when it will not.
Pixel* MapShared(xcb_connection_t* c, std::size_t bytes, std::uint32_t* segment) {
  const int fd = memfd_create("quillmoor-picture", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  void* memory = MAP_FAILED;
  if (ftruncate(fd, static_cast<off_t>(bytes)) == 0)
    memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  *segment = xcb_generate_id(c);
  // The connection closes the descriptor once it has passed it on.
  if (xcb_generic_error_t* error =
          xcb_request_check(c, xcb_shm_attach_fd_checked(c, *segment, fd, 1))) {
    std::free(error);
    munmap(memory, bytes);
    *segment = 0;
    return nullptr;
  }
  return static_cast<Pixel*>(memory);
}

// True when the server maps memory passed as a file descriptor (MIT-SHM 1.2), as a local one
// does and a remote one cannot.
bool SharesMemory(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shm_id);
  if (extension == nullptr || !extension->present) return false;
  const Reply version(xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
  if (!version || (version->major_version == 1 && version->minor_version < 2)) return false;
  std::uint32_t segment = 0;
  constexpr std::size_t kTrialBytes = 4096;
  Pixel* trial = MapShared(c, kTrialBytes, &segment);
  if (trial == nullptr) return false;
  xcb_shm_detach(c, segment);
  munmap(trial, kTrialBytes);
  return true;
}

}  // namespace

std::unique_ptr<X11Presenter> X11Presenter::Open(const char* displayName, std::uint32_t window) {
  if (window == 0) return nullptr;
  xcb_connection_t* connection = xcb_connect(displayName, nullptr);
  if (xcb_connection_has_error(connection) != 0 || !TakesOurPixels(connection, window)) {
    xcb_disconnect(connection);
    return nullptr;
  }
  const std::uint32_t gc = xcb_generate_id(connection);
  const std::uint32_t mask = XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES;
  const std::uint32_t values[] = {0x000000u, 0};
  xcb_create_gc(connection, gc, window, mask, values);
  return std::unique_ptr<X11Presenter>(
      new X11Presenter(connection, window, gc, SharesMemory(connection)));
}

X11Presenter::X11Presenter(xcb_connection_t* connection, std::uint32_t window, std::uint32_t gc,
                           bool canShare)
    : connection_(connection), window_(window), gc_(gc), canShare_(canShare) {}

X11Presenter::~X11Presenter() {
  if (shared_ != nullptr) Release(shared_, sharedBytes_ / sizeof(Pixel));
  xcb_free_gc(connection_, gc_);
  xcb_disconnect(connection_);
}

Pixel* X11Presenter::Acquire(int width, int height) {
  const std::size_t count = width > 0 && height > 0
                                ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height)
                                : 0;
  if (!canShare_ || shared_ != nullptr || count == 0) return nullptr;
  shared_ = MapShared(connection_, count * sizeof(Pixel), &segment_);
  if (shared_ != nullptr) sharedBytes_ = count * sizeof(Pixel);
  return shared_;
}

void X11Presenter::Release(Pixel* pixels, std::size_t) {
  if (pixels == nullptr || pixels != shared_) return;
  // The server may still be reading the last pictures shown from it.
  WaitUntilShown();
  xcb_shm_detach(connection_, segment_);
  xcb_flush(connection_);
  munmap(shared_, sharedBytes_);
  shared_ = nullptr;
  sharedBytes_ = 0;
  segment_ = 0;
}

bool X11Presenter::Holds(const Surface& picture) const {
  return shared_ != nullptr && !picture.IsEmpty() && picture.Data() == shared_ &&
         static_cast<std::size_t>(picture.Width()) * static_cast<std::size_t>(picture.Height()) *
                 sizeof(Pixel) <=
             sharedBytes_;
}

void X11Presenter::Show(const Surface& picture, std::span<const Rect> pieces) {
  const bool shared = Holds(picture);
  const int width = picture.Width(), height = picture.Height();
  std::vector<xcb_rectangle_t> black;
  for (const Rect& r : pieces) {
    if (r.Empty()) continue;
    const Rect on{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, width),
                  std::min(r.Bottom, height)};
    if (!on.Empty() && shared) {
      xcb_shm_put_image(connection_, window_, gc_, static_cast<std::uint16_t>(width),
                        static_cast<std::uint16_t>(height), static_cast<std::uint16_t>(on.Left),
                        static_cast<std::uint16_t>(on.Top), static_cast<std::uint16_t>(on.Width()),
                        static_cast<std::uint16_t>(on.Height()), static_cast<std::int16_t>(on.Left),
                        static_cast<std::int16_t>(on.Top), kDepth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                        segment_, 0);
    } else if (!on.Empty()) {
      PutThroughConnection(picture, on);
    }
    if (on.Empty()) {
      black.push_back({static_cast<std::int16_t>(r.Left), static_cast<std::int16_t>(r.Top),
                       static_cast<std::uint16_t>(r.Width()),
                       static_cast<std::uint16_t>(r.Height())});
      continue;
    }
    // The parts past the picture: the bands above and below it, then left and right of it.
    const auto add = [&black](int left, int top, int right, int bottom) {
      if (right > left && bottom > top)
        black.push_back({static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                         static_cast<std::uint16_t>(right - left),
                         static_cast<std::uint16_t>(bottom - top)});
    };
    add(r.Left, r.Top, r.Right, on.Top);
    add(r.Left, on.Bottom, r.Right, r.Bottom);
    add(r.Left, on.Top, on.Left, on.Bottom);
    add(on.Right, on.Top, r.Right, on.Bottom);
  }
  if (!black.empty())
    xcb_poly_fill_rectangle(connection_, window_, gc_, static_cast<std::uint32_t>(black.size()),
                            black.data());
  if (pieces.empty()) return;
  // A request with a reply after the pictures: once it has come, the server has read them.
  if (syncPending_) xcb_discard_reply(connection_, syncSequence_);
  syncSequence_ = xcb_get_input_focus(connection_).sequence;
  syncPending_ = true;
  xcb_flush(connection_);
}

void X11Presenter::WaitUntilShown() {
  if (!syncPending_) return;
  syncPending_ = false;
  // Mostly the answer came long ago and one read takes it; otherwise wait for it.
  void* reply = nullptr;
  xcb_generic_error_t* error = nullptr;
  if (xcb_poll_for_reply(connection_, syncSequence_, &reply, &error) == 0)
    reply = xcb_wait_for_reply(connection_, syncSequence_, &error);
  std::free(reply);
  std::free(error);
  // Errors about the window (it may be gone) came before the answer; nobody wants them.
  while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_)) std::free(event);
}

void X11Presenter::PutThroughConnection(const Surface& picture, const Rect& piece) {
  // As many rows a request as the server takes; the request's own fields take 24 bytes.
  const std::size_t maxBytes = std::size_t{xcb_get_maximum_request_length(connection_)} * 4 - 24;
  const auto width = static_cast<std::size_t>(piece.Width());
  const int rowsPerRequest =
      static_cast<int>(std::max<std::size_t>(1, maxBytes / (width * sizeof(Pixel))));
  for (int top = piece.Top; top < piece.Bottom; top += rowsPerRequest) {
    const int rows = std::min(rowsPerRequest, piece.Bottom - top);
    rows_.resize(width * static_cast<std::size_t>(rows));
    for (int y = 0; y < rows; ++y)
      std::memcpy(rows_.data() + width * static_cast<std::size_t>(y),
                  picture.Row(top + y) + piece.Left, width * sizeof(Pixel));
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_,
                  static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(rows),
                  static_cast<std::int16_t>(piece.Left), static_cast<std::int16_t>(top), 0, kDepth,
                  static_cast<std::uint32_t>(rows_.size() * sizeof(Pixel)),
                  reinterpret_cast<const std::uint8_t*>(rows_.data()));
  }
}

}  // namespace qm::platform
