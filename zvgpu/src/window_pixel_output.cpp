/*
 * Puts software-drawn pixels onto an X window over a connection of its own. Open accepts a window
 * whose pixels are 32-bit XRGB; Resize then gives a buffer for the caller to draw into, and Put
 * sends it and waits for the server's answer. The buffer is shared memory when the server can
 * attach it, otherwise heap memory sent in bands; m_segment tells which. A pointer from Resize
 * holds until a Resize to another size or the object's end.
 */
#include "zvgpu/src/window_pixel_output.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace zvgpu {

namespace {

constexpr uint8_t kDepth = 24;

// Owns a reply that xcb allocated with malloc and frees it at the end of the scope. It is not to
// be copied, as both copies would free it. A null reply means the request failed.
template <typename Reply>
struct Freed {
    Reply* reply;
    ~Freed() { std::free(reply); }
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

// A true-colour visual with the red, green and blue fields of XRGB pixels.
bool IsXrgbVisual(const xcb_setup_t* setup, xcb_visualid_t visual) {
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem;
             xcb_depth_next(&depth)) {
            for (auto type = xcb_depth_visuals_iterator(depth.data); type.rem; xcb_visualtype_next(&type)) {
                if (type.data->visual_id != visual) continue;
                return type.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && type.data->red_mask == 0xFF0000 &&
                       type.data->green_mask == 0xFF00 && type.data->blue_mask == 0xFF;
            }
        }
    }
    return false;
}

// Pixels of depth 24 are stored in 32 bits, lowest byte first, as this machine writes them.
bool HasXrgbImages(const xcb_setup_t* setup) {
    // In this order the pixel 0xFF0000, pure red, lies in memory as the bytes 00 00 FF 00.
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    const xcb_format_t* formats = xcb_setup_pixmap_formats(setup);
    const int count = xcb_setup_pixmap_formats_length(setup);
    return std::any_of(formats, formats + count,
                       [](const xcb_format_t& f) { return f.depth == kDepth && f.bits_per_pixel == 32; });
}

}  // namespace

struct WindowPixelOutput::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    bool shm = false;  // the server takes pixels from shared memory

    ~Connection() {
        if (gc) xcb_free_gc(xcb, gc);
        // xcb_connect returns an object even when it fails, so it is disconnected in that case
        // too.
        xcb_disconnect(xcb);
    }
};

std::unique_ptr<WindowPixelOutput> WindowPixelOutput::Open(uint32_t window, bool shareMemory) {
    auto connection = std::make_unique<Connection>();
    connection->window = window;
    connection->xcb = xcb_connect(nullptr, nullptr);
    xcb_connection_t* c = connection->xcb;
    if (xcb_connection_has_error(c)) return nullptr;
    const Freed<xcb_get_geometry_reply_t> geometry{
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr)};
    const Freed<xcb_get_window_attributes_reply_t> attributes{
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr)};
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (!geometry || !attributes || geometry->depth != kDepth || !IsXrgbVisual(setup, attributes->visual) ||
        !HasXrgbImages(setup))
        return nullptr;
    connection->gc = xcb_generate_id(c);
    const uint32_t noExposures = 0;
    xcb_create_gc(c, connection->gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    // A request of an extension the server lacks would close the connection: ask whether it has it first.
    const xcb_query_extension_reply_t* extension =
        shareMemory ? xcb_get_extension_data(c, &xcb_shm_id) : nullptr;
    if (extension && extension->present) {
        const Freed<xcb_shm_query_version_reply_t> shm{
            xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr)};
        // An answer proves the extension, not that the memory can be reached: Resize finds that
        // out when it attaches a segment.
        connection->shm = static_cast<bool>(shm);
    }
    return std::unique_ptr<WindowPixelOutput>(new WindowPixelOutput(std::move(connection)));
}

WindowPixelOutput::WindowPixelOutput(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection)) {}

WindowPixelOutput::~WindowPixelOutput() {
    ReleasePixels();
}

void WindowPixelOutput::ReleasePixels() {
    if (m_segment) {
        xcb_shm_detach(m_connection->xcb, m_segment);
        // No answer is awaited, so without the flush the detach could wait in xcb's buffer while
        // the server keeps the segment.
        xcb_flush(m_connection->xcb);
        shmdt(m_pixels);
    } else {
        std::free(m_pixels);
    }
    m_pixels = nullptr;
    m_segment = 0;
    m_width = 0;
    m_height = 0;
}

uint8_t* WindowPixelOutput::Resize(int width, int height) {
    if (m_pixels && width == m_width && height == m_height) return m_pixels;
    ReleasePixels();
    if (width <= 0 || height <= 0) return nullptr;
    // The cast comes first so that the product is computed in size_t; 1920x1080 takes 8,294,400
    // bytes.
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    xcb_connection_t* c = m_connection->xcb;
    if (m_connection->shm) {
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        // shmat reports failure as -1, not null, so a failed shmget is given the same value.
        void* shared = id >= 0 ? shmat(id, nullptr, 0) : reinterpret_cast<void*>(-1);
        if (shared != reinterpret_cast<void*>(-1)) {
            const xcb_shm_seg_t segment = xcb_generate_id(c);
            // The check waits for the server's answer, so the server has attached the segment
            // before it is marked for removal below. The last argument gives the server read
            // access only.
            xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, segment, id, 1));
            if (error) {
                // A server on another machine can't reach this memory: send the pixels from now on.
                std::free(error);
                shmdt(shared);
                m_connection->shm = false;
            } else {
                m_pixels = static_cast<uint8_t*>(shared);
                m_segment = segment;
            }
        }
        // The segment goes when both sides have let go of it, a crash included.
        if (id >= 0) shmctl(id, IPC_RMID, nullptr);
    }
    // Also reached when shmget or shmat failed; shm then stays true and the next new size tries
    // shared memory again.
    if (!m_pixels) m_pixels = static_cast<uint8_t*>(std::malloc(bytes));
    if (!m_pixels) return nullptr;
    m_width = width;
    m_height = height;
    return m_pixels;
}

bool WindowPixelOutput::Put() {
    if (!m_pixels) return false;
    xcb_connection_t* c = m_connection->xcb;
    const auto width = static_cast<uint16_t>(m_width);
    const auto height = static_cast<uint16_t>(m_height);
    if (m_segment) {
        xcb_shm_put_image(c, m_connection->window, m_connection->gc, width, height, 0, 0, width, height, 0, 0,
                          kDepth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_segment, 0);
    } else {
        // In bands of rows that each fit one request.
        const size_t limit = static_cast<size_t>(xcb_get_maximum_request_length(c)) * 4 - 64;
        // The request length counts units of 4 bytes, and 64 bytes are left for the request's
        // header. With 65,535 units the limit is 262,076 bytes; rows of 7,680 bytes (1920 pixels)
        // give bands of 34 rows, so 1080 rows take 32 bands, the last of 26. At least one row
        // keeps the loop moving.
        const int rows = std::max<int>(1, static_cast<int>(limit / Pitch()));
        for (int y = 0; y < m_height; y += rows) {
            const int band = std::min(rows, m_height - y);
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_connection->window, m_connection->gc, width,
                          static_cast<uint16_t>(band), 0, static_cast<int16_t>(y), 0, kDepth,
                          static_cast<uint32_t>(band * Pitch()), m_pixels + static_cast<size_t>(y) * Pitch());
        }
    }
    // The answer to a later request: the server has drawn the pixels and is done with the memory.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // An error from a request sent without a check arrives as an event with response type 0. The
    // server answers in order, so such errors were read before the reply above and are already
    // queued. Other events are dropped.
    bool refused = false;
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(c)) {
        refused = refused || event->response_type == 0;
        std::free(event);
    }
    return !refused && !xcb_connection_has_error(c);
}

}  // namespace zvgpu
