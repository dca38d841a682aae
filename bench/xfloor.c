/* SPDX-FileCopyrightText: 2026 The Ostrevi developers
 * SPDX-License-Identifier: MIT
 *
 * The lowest floor: what showing a work timer costs without any toolkit. One 400 x 250 window
 * on libxcb, a 50 ms one-shot chain made of poll() and the clock, and a redraw only when the
 * shown second changes: HH:MM:SS drawn as seven-segment digits from filled rectangles, since
 * an X server need have no font. */
#include <poll.h>
#include <stdint.h>
#include <stdlib.h>
#include <time.h>
#include <xcb/xcb.h>

enum { tick_ms = 50, digit_width = 10, digit_height = 18, stroke = 2 };

/* Which of the segments a b c d e f g each digit lights, a the top one going round to g in the
 * middle. */
static const uint8_t segments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};

struct floor_window {
    xcb_connection_t* x;
    xcb_window_t window;
    xcb_gcontext_t ink;
    xcb_gcontext_t paper;
    double start;
    long long shown;
};

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int add_digit(xcb_rectangle_t* out, int n, int digit, int16_t x, int16_t y)
{
    const int16_t w = digit_width;
    const int16_t h = digit_height / 2;
    const xcb_rectangle_t all[7] = {
        {x, y, w, stroke},                  /* a */
        {x + w - stroke, y, stroke, h},     /* b */
        {x + w - stroke, y + h, stroke, h}, /* c */
        {x, y + 2 * h - stroke, w, stroke}, /* d */
        {x, y + h, stroke, h},              /* e */
        {x, y, stroke, h},                  /* f */
        {x, y + h - stroke / 2, w, stroke}, /* g */
    };
    for (int s = 0; s < 7; ++s) {
        if (segments[digit] & (1 << s)) {
            out[n++] = all[s];
        }
    }
    return n;
}

static void draw(struct floor_window* f)
{
    const long long total = f->shown;
    const int digits[6] = {(int)(total / 36000 % 10), (int)(total / 3600 % 10),
                           (int)(total / 600 % 6),    (int)(total / 60 % 10),
                           (int)(total / 10 % 6),     (int)(total % 10)};
    xcb_rectangle_t rectangles[6 * 7 + 4];
    int n = 0;
    int16_t x = 165;
    const int16_t y = 55;
    for (int i = 0; i < 6; ++i) {
        n = add_digit(rectangles, n, digits[i], x, y);
        x += digit_width + 4;
        if (i == 1 || i == 3) {
            rectangles[n++] = (xcb_rectangle_t){x, y + 4, stroke, stroke};
            rectangles[n++] = (xcb_rectangle_t){x, y + 12, stroke, stroke};
            x += 6;
        }
    }
    const xcb_rectangle_t display = {160, 50, 120, 28};
    xcb_poly_fill_rectangle(f->x, f->window, f->paper, 1, &display);
    xcb_poly_fill_rectangle(f->x, f->window, f->ink, (uint32_t)n, rectangles);
    xcb_flush(f->x);
}

/* One tick: the time from the clock, and a redraw only for a new second. Not static, so that
 * callgrind's output names it. */
void floor_tick(struct floor_window* f)
{
    const long long seconds = (long long)(now() - f->start);
    if (seconds != f->shown) {
        f->shown = seconds;
        draw(f);
    }
}

int main(void)
{
    struct floor_window f = {0};
    f.x = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(f.x)) {
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(f.x)).data;
    f.window = xcb_generate_id(f.x);
    const uint32_t events = XCB_EVENT_MASK_EXPOSURE;
    const uint32_t values[2] = {screen->white_pixel, events};
    xcb_create_window(f.x, XCB_COPY_FROM_PARENT, f.window, screen->root, 0, 0, 400, 250, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(f.x, XCB_PROP_MODE_REPLACE, f.window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        6, "xfloor");
    f.ink = xcb_generate_id(f.x);
    xcb_create_gc(f.x, f.ink, f.window, XCB_GC_FOREGROUND, &screen->black_pixel);
    f.paper = xcb_generate_id(f.x);
    xcb_create_gc(f.x, f.paper, f.window, XCB_GC_FOREGROUND, &screen->white_pixel);
    xcb_map_window(f.x, f.window);
    f.start = now();
    f.shown = -1;
    xcb_flush(f.x);

    struct pollfd server = {xcb_get_file_descriptor(f.x), POLLIN, 0};
    double next = now() + tick_ms / 1000.0;
    for (;;) {
        const int wait = (int)((next - now()) * 1000.0 + 0.5);
        if (poll(&server, 1, wait > 0 ? wait : 0) < 0) {
            return 1;
        }
        xcb_generic_event_t* event;
        while ((event = xcb_poll_for_event(f.x)) != NULL) {
            if ((event->response_type & ~0x80) == XCB_EXPOSE) {
                draw(&f);
            }
            free(event);
        }
        if (xcb_connection_has_error(f.x)) {
            return 0;
        }
        if (now() >= next) {
            floor_tick(&f);
            /* One-shot, as the Qt programs' timers: the next is armed after this one's work. */
            next = now() + tick_ms / 1000.0;
        }
    }
}
