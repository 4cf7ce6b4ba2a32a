// The C side's calls into the page (declared in js_bridge.h). Each forwards to the page's
// host object (web/host.js), which owns the canvases, images, sound and storage.
var MirethulLibrary = {
  $mirethulText: function (ptr, length) {
    return UTF8ToString(ptr, length);
  },
  $mirethulNewString: function (text) {
    var size = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(size);
    if (ptr) stringToUTF8(text, ptr, size);
    return ptr;
  },
  $mirethulNewString__deps: ['malloc'],

  mirethul_target_create: function (transparent) { return Module.host.targetCreate(!!transparent); },
  mirethul_target_release: function (id) { Module.host.targetRelease(id); },
  mirethul_target_begin: function (id, clear) { Module.host.targetBegin(id, !!clear); },
  mirethul_target_draw: function (id) { Module.host.targetDraw(id); },
  mirethul_clip: function (rects, count) {
    Module.host.clip(count > 0 ? HEAPF64.subarray(rects >> 3, (rects >> 3) + 4 * count) : null);
  },
  mirethul_target_draw_part: function (id, sx, sy, sw, sh, dx, dy) {
    Module.host.targetDrawPart(id, sx, sy, sw, sh, dx, dy);
  },
  mirethul_set_transform: function (tx, ty, rotation) { Module.host.setTransform(tx, ty, rotation); },
  mirethul_fill_rect: function (x, y, w, h, r, g, b, a) { Module.host.fillRect(x, y, w, h, r, g, b, a); },
  mirethul_draw_line: function (x1, y1, x2, y2, width, r, g, b, a) {
    Module.host.drawLine(x1, y1, x2, y2, width, r, g, b, a);
  },
  mirethul_draw_image: function (id, x, y, w, h, r, g, b, a) {
    Module.host.drawImage(id, x, y, w, h, r, g, b, a);
  },
  mirethul_draw_text__deps: ['$mirethulText'],
  mirethul_draw_text: function (ptr, length, x, y, size, r, g, b, a) {
    Module.host.drawText(mirethulText(ptr, length), x, y, size, r, g, b, a);
  },
  mirethul_text_width__deps: ['$mirethulText'],
  mirethul_text_width: function (ptr, length, size) {
    return Module.host.textWidth(mirethulText(ptr, length), size);
  },
  mirethul_line_height: function (size) { return Module.host.lineHeight(size); },
  mirethul_font_metrics: function (size, out) {
    var m = Module.host.fontMetrics(size);
    HEAPF64.set([m.ascent, m.descent, m.lineHeight, m.capHeight], out >> 3);
  },
  mirethul_text_ink_box__deps: ['$mirethulText'],
  mirethul_text_ink_box: function (ptr, length, size, out) {
    var box = Module.host.textInkBox(mirethulText(ptr, length), size);
    HEAPF64.set([box.x, box.y, box.w, box.h], out >> 3);
  },

  mirethul_image_load__deps: ['$mirethulText'],
  mirethul_image_load: function (ptr, length) { return Module.host.imageLoad(mirethulText(ptr, length)); },
  mirethul_image_create: function (width, height, rgba) {
    return Module.host.imageCreate(width, height, HEAPU8.subarray(rgba, rgba + width * height * 4));
  },
  mirethul_image_put_rows: function (id, y, rows, rgba) {
    var width = Module.host.imageWidth(id);
    Module.host.imagePutRows(id, y, rows, HEAPU8.subarray(rgba, rgba + width * rows * 4));
  },
  mirethul_image_width: function (id) { return Module.host.imageWidth(id); },
  mirethul_image_height: function (id) { return Module.host.imageHeight(id); },
  mirethul_image_release: function (id) { Module.host.imageRelease(id); },
  mirethul_font_load__deps: ['$mirethulText'],
  mirethul_font_load: function (ptr, length) { return Module.host.fontLoad(mirethulText(ptr, length)) ? 1 : 0; },

  mirethul_music_create__deps: ['$mirethulText'],
  mirethul_music_create: function (ptr, length, volumeDb) {
    return Module.host.musicCreate(mirethulText(ptr, length), volumeDb);
  },
  mirethul_music_play: function (id) { Module.host.musicPlay(id); },
  mirethul_music_stop: function (id) { Module.host.musicStop(id); },
  mirethul_music_take_end: function (id) { return Module.host.musicTakeEnd(id) ? 1 : 0; },
  mirethul_music_release: function (id) { Module.host.musicRelease(id); },
  mirethul_music_level: function (level) { Module.host.musicLevel(level); },

  mirethul_storage_has__deps: ['$mirethulText'],
  mirethul_storage_has: function (ptr, length) { return Module.host.storageHas(mirethulText(ptr, length)) ? 1 : 0; },
  mirethul_storage_read__deps: ['$mirethulText', '$mirethulNewString'],
  mirethul_storage_read: function (ptr, length) {
    var value = Module.host.storageRead(mirethulText(ptr, length));
    return value === null ? 0 : mirethulNewString(value);
  },
  mirethul_storage_write__deps: ['$mirethulText', '$mirethulNewString'],
  mirethul_storage_write: function (keyPtr, keyLength, valuePtr, valueLength, errorOut) {
    var reason = Module.host.storageWrite(mirethulText(keyPtr, keyLength),
                                          mirethulText(valuePtr, valueLength));
    if (reason === null) return 1;
    HEAP32[errorOut >> 2] = mirethulNewString(reason);
    return 0;
  },
  mirethul_storage_remove__deps: ['$mirethulText'],
  mirethul_storage_remove: function (ptr, length) { return Module.host.storageRemove(mirethulText(ptr, length)) ? 1 : 0; },

  mirethul_storage_usable: function () { return Module.host.storageUsable() ? 1 : 0; },
  mirethul_touch_screen: function () { return Module.host.touchScreen() ? 1 : 0; },
  mirethul_poll_pads: function () { return Module.host.pollPads() ? 1 : 0; },
  mirethul_first_frame: function () { Module.host.firstFrame(); },
  mirethul_touch_layout: function (out) {
    var layout = Module.host.touchLayout();
    HEAPF64[(out >> 3)] = layout.button;
    HEAPF64[(out >> 3) + 1] = layout.gap;
    HEAPF64[(out >> 3) + 2] = layout.margin;
    HEAPF64[(out >> 3) + 3] = layout.left;
    HEAPF64[(out >> 3) + 4] = layout.below;
    HEAPF64[(out >> 3) + 5] = layout.belowWidth;
  },
  mirethul_compose: function (composition, width, height) {
    Module.host.compose(composition, width, height);
  },
};

mergeInto(LibraryManager.library, MirethulLibrary);
