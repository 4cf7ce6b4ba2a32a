#pragma once

// The browser side of the web back end (web_library.js forwards each call to the page's
// host object). Strings go as a pointer and a byte count of UTF-8; ids are small integers,
// -1 for "none".
extern "C" {
// Drawing targets: 0 is the page's canvas; others are kept pictures of the view's size.
int mirethul_target_create(int transparent);
void mirethul_target_release(int target);
// Draws on `target` from now on; `clear` first fills it with black (or with nothing when
// the target is transparent).
void mirethul_target_begin(int target, int clear);
// Copies a kept picture onto the current target at the view's origin.
void mirethul_target_draw(int target);
// Drawing on the current target keeps inside `count` rectangles (x, y, w, h each, target
// pixels, whole) until the next call; 0 rectangles lift the clip. Either way the transform is
// reset.
void mirethul_clip(const double* rects, int count);
// Copies the piece (sx, sy, sw, sh) of a kept picture, unscaled, to (dx, dy) of the current
// target.
void mirethul_target_draw_part(int target, double sx, double sy, double sw, double sh, double dx,
                               double dy);

void mirethul_set_transform(double tx, double ty, double rotation);
void mirethul_fill_rect(double x, double y, double w, double h, double r, double g, double b,
                        double a);
void mirethul_draw_line(double x1, double y1, double x2, double y2, double width, double r,
                        double g, double b, double a);
void mirethul_draw_image(int image, double x, double y, double w, double h, double r, double g,
                         double b, double a);
void mirethul_draw_text(const char* text, int length, double x, double y, int size, double r,
                        double g, double b, double a);
double mirethul_text_width(const char* text, int length, int size);
double mirethul_line_height(int size);
// Ascent, descent, line height and the cap height (the ink of "H") at `size`, into out[0..3].
void mirethul_font_metrics(int size, double* out);
// The ink of the text drawn at (0, 0) as x, y (negative above the baseline), w, h into
// out[0..3]; w and h are 0 when nothing would be drawn.
void mirethul_text_ink_box(const char* text, int length, int size, double* out);

// Images: loaded by path (sizes known at once, pixels maybe later) or made from RGBA bytes.
int mirethul_image_load(const char* path, int length);
int mirethul_image_create(int width, int height, const unsigned char* rgba);
int mirethul_image_width(int image);
int mirethul_image_height(int image);
void mirethul_image_release(int image);
int mirethul_font_load(const char* path, int length);

// Music: one player per track; `take_end` is 1 once each time the track passes its end.
int mirethul_music_create(const char* path, int length, double volume_db);
void mirethul_music_play(int track);
void mirethul_music_stop(int track);
int mirethul_music_take_end(int track);
void mirethul_music_release(int track);
// Every track's loudness times `level` (0 silent, 1 the track's own), now and for new ones.
void mirethul_music_level(double level);

// Browser storage: one value a key, each replaced whole.
int mirethul_storage_has(const char* key, int length);
// A malloc'd NUL-terminated copy of the value, or null; the caller frees it.
char* mirethul_storage_read(const char* key, int length);
// 0 with a reason in `error` (malloc'd, the caller frees it) when the browser refuses.
int mirethul_storage_write(const char* key, int key_length, const char* value, int value_length,
                           char** error);
int mirethul_storage_remove(const char* key, int length);
// 1 when a trial value can be written to and removed from local storage.
int mirethul_storage_usable();
int mirethul_touch_screen();

// Gamepads: reports changes since the last poll through the exported pad entry points;
// 1 while a pad is connected.
int mirethul_poll_pads();
// The page's touch layout in view pixels: button side, gap, margin, the width of the column
// left of the view, and upright the height and width of the button area under the view, into
// out[0..5]; all 0 for the usual layout.
void mirethul_touch_layout(double* out);
// How the view lies on the canvas (WebComposition::Kind: 0 whole, 1 the board, 2 the column)
// and the canvas's size in pixels for the last two; the page sizes and places the canvas.
void mirethul_compose(int composition, double width, double height);
// The view was presented for the first time (the page drops its loading bar).
void mirethul_first_frame();
}
