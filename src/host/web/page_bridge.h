#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/screen/frame_scaler.h"
#include "machine/render.h"

namespace tupix::page {

// The calls the program makes into the page that holds it (page/main.js answers them). Each
// is a thin call into JavaScript; the page owns the canvas, the audio output and the buttons.

// Sleeps until `milliseconds` have passed (never, when negative) or the page wakes the program
// with wake() because something happened: a key, a resize, a button.
void wait(double milliseconds);

// The program is waiting and a key, a resize or a button happened: wait() returns.
void wake();

// The canvas: its size in device pixels, and the parts of `pixels` (RGBA) that changed.
void draw(const PixelBuffer& pixels, const OutputRect* rects, int count);

// A line of the run's event log ("T word fields"), for the page's own listeners.
void event(double tick, std::string_view line);
// A warning for the person at the page (the browser's console).
void warn(std::string_view text);

// Samples of the speaker for the page's audio output: `count` of them, the first at sample
// index `first`, which was due on the program's clock `age` milliseconds ago; `start` begins a
// stream. False when the page has no output to take them (no key or click yet, which browsers
// want before sound, or none could be opened).
bool playSamples(std::int64_t first, const std::int16_t* samples, std::size_t count, double age,
                 bool start);

void toggleFullscreen();
void setMuted(bool muted);
// Offers `shot`, at its native size, as a PNG to save.
void saveScreenshot(const Frame& shot);
// Ctrl+C: `text` (UTF-8 lines, each ended by a line feed; empty when the screen shows none) for
// the clipboard. Called inside the key's event, where browsers let a page write the clipboard.
void copyText(std::string_view text);
// The screen has settled (a wait with something new on it, or the end): its text as copied,
// what it says in words (SpokenScreen: all of it, and the picture's labels), and what a screen
// reader is to announce now (empty: nothing new to say).
void screenText(std::string_view text, std::string_view spoken, std::string_view labels,
                std::string_view announcement);

// The run is over: how (`kind`: "exit", "fatal", "handover", "idle"), its status, the module
// the menu chose and how it is started (`route`: "program" for this program again, "dos" for a
// DOS program, "host" for anything else), the fatal report, and the sentence that names the
// file at fault (ProgramEnd::advice).
void ended(std::string_view kind, int status, std::string_view module, std::string_view route,
           std::string_view report, std::string_view advice);

// The program attaches itself when it starts and detaches when its run is over; the page calls
// the exported functions with `host` meanwhile.
void attach(void* host);
void detach();

}  // namespace tupix::page
