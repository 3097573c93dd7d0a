/*
 * Carries calls from C++ into JavaScript: the functions of tupix::page turn their arguments into
 * numbers and pointers, and their EM_JS partners make strings and booleans of them again for the
 * page's methods. Pointers are addresses in the program's memory, so the page can read pixels,
 * rectangles and samples without a copy being made here. tupix_page_wait() is the one call that
 * suspends the program; the others return as soon as the page's method does.
 */
#include "host/web/page_bridge.h"

#include <emscripten.h>

#include <string>
#include <vector>

// Everything here forwards to the page object that the page (page/main.js) gives the module.

EM_ASYNC_JS(void, tupix_page_wait, (double milliseconds),
            { await Module.tupixPage.wait(milliseconds); });
EM_JS(void, tupix_page_wake, (), { Module.tupixPage.wake(); });
EM_JS(void, tupix_page_ended,
      (const char* kind, int status, const char* module, int moduleLength, const char* route,
       const char* report, int reportLength, const char* advice, int adviceLength),
      {
        Module.tupixPage.ended(UTF8ToString(kind), status, UTF8ToString(module, moduleLength),
                               UTF8ToString(route), UTF8ToString(report, reportLength),
                               UTF8ToString(advice, adviceLength));
      });
EM_JS(void, tupix_page_draw,
      (const void* pixels, int width, int height, int pitch, const int* rects, int count),
      { Module.tupixPage.draw(pixels, width, height, pitch, rects, count); });
EM_JS(void, tupix_page_event, (double tick, const char* line, int length),
      { Module.tupixPage.event(tick, UTF8ToString(line, length)); });
EM_JS(void, tupix_page_warn, (const char* text, int length),
      { Module.tupixPage.warn(UTF8ToString(text, length)); });
// Whatever the page answers is reduced to 1 or 0 here, so a method that returns nothing counts as
// false.
EM_JS(int, tupix_page_play_samples,
      (double first, const std::int16_t* samples, int count, double age, int start),
      { return Module.tupixPage.playSamples(first, samples, count, age, start != 0) ? 1 : 0; });
EM_JS(void, tupix_page_toggle_fullscreen, (), { Module.tupixPage.toggleFullscreen(); });
EM_JS(void, tupix_page_set_muted, (int muted), { Module.tupixPage.setMuted(muted != 0); });
EM_JS(void, tupix_page_save_screenshot, (const void* pixels, int width, int height, int pitch),
      { Module.tupixPage.saveScreenshot(pixels, width, height, pitch); });
// The page may not have these yet: without them the program runs as before.
EM_JS(void, tupix_page_copy_text, (const char* text, int length), {
  if (Module.tupixPage.copyText) Module.tupixPage.copyText(UTF8ToString(text, length));
});
EM_JS(void, tupix_page_screen_text,
      (const char* text, int textLength, const char* spoken, int spokenLength, const char* labels,
       int labelsLength, const char* announcement, int announcementLength),
      {
        if (Module.tupixPage.screenText)
          Module.tupixPage.screenText(
              UTF8ToString(text, textLength), UTF8ToString(spoken, spokenLength),
              UTF8ToString(labels, labelsLength), UTF8ToString(announcement, announcementLength));
      });
EM_JS(void, tupix_page_attach, (void* host), { Module.tupixPage.attach(host); });
EM_JS(void, tupix_page_detach, (), { Module.tupixPage.detach(); });

namespace tupix::page {

// The C++ stack is suspended until the page's promise settles, while the browser goes on handling
// events. Exported functions can therefore run in the middle of this call, and state they change
// may differ once it returns.
void wait(double milliseconds) {
  tupix_page_wait(milliseconds);
}

void wake() {
  tupix_page_wake();
}

void ended(std::string_view kind, int status, std::string_view module, std::string_view route,
           std::string_view report, std::string_view advice) {
  // These two cross without a length, so UTF8ToString() reads them up to a closing zero. A
  // string_view need not have one; the copies do, and they live until the call is over.
  std::string kindText(kind);
  std::string routeText(route);
  tupix_page_ended(kindText.c_str(), status, module.data(), static_cast<int>(module.size()),
                   routeText.c_str(), report.data(), static_cast<int>(report.size()), advice.data(),
                   static_cast<int>(advice.size()));
}

// The rectangles cross as one run of ints, rectangle k starting at int 4 * k. A change to the size
// of OutputRect stops the build here instead of shifting what the page reads.
void draw(const PixelBuffer& pixels, const OutputRect* rects, int count) {
  static_assert(sizeof(OutputRect) == 4 * sizeof(int), "the page reads rectangles as 4 ints");
  tupix_page_draw(pixels.pixels, pixels.width, pixels.height, pixels.pitch,
                  reinterpret_cast<const int*>(rects), count);
}

void event(double tick, std::string_view line) {
  tupix_page_event(tick, line.data(), static_cast<int>(line.size()));
}

void warn(std::string_view text) {
  tupix_page_warn(text.data(), static_cast<int>(text.size()));
}

bool playSamples(std::int64_t first, const std::int16_t* samples, std::size_t count, double age,
                 bool start) {
  // `first` crosses as a double, the type of a JavaScript number, which holds whole numbers
  // exactly up to 2^53.
  return tupix_page_play_samples(static_cast<double>(first), samples, static_cast<int>(count), age,
                                 start ? 1 : 0) != 0;
}

void toggleFullscreen() {
  tupix_page_toggle_fullscreen();
}

void setMuted(bool muted) {
  tupix_page_set_muted(muted ? 1 : 0);
}

void saveScreenshot(const Frame& shot) {
  // At the native size, in the 16 colours: the picture the window's screenshot saves.
  std::vector<std::uint32_t> pixels(shot.colours.size());
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = pixelColour(shot.colours[i], PixelOrder::Rgba);
  // The width is also the pitch: the rows have no padding, and the pitch counts pixels, not bytes.
  // `pixels` is freed on return, so the page must have taken what it needs by then.
  tupix_page_save_screenshot(pixels.data(), shot.width, shot.height, shot.width);
}

void copyText(std::string_view text) {
  tupix_page_copy_text(text.data(), static_cast<int>(text.size()));
}

// The call is made even when `announcement` is empty, so the page still gets the new text when
// there is nothing to say. The views need to stay valid only during the call, as UTF8ToString()
// makes JavaScript strings of them.
void screenText(std::string_view text, std::string_view spoken, std::string_view labels,
                std::string_view announcement) {
  tupix_page_screen_text(text.data(), static_cast<int>(text.size()), spoken.data(),
                         static_cast<int>(spoken.size()), labels.data(),
                         static_cast<int>(labels.size()), announcement.data(),
                         static_cast<int>(announcement.size()));
}

void attach(void* host) {
  tupix_page_attach(host);
}

void detach() {
  tupix_page_detach();
}

}  // namespace tupix::page
