/*
 * Runs choosePath over a table of SDL settings and checks both the path chosen and whether the
 * graphics hardware was asked about. A setting that is given decides by itself; with both null or
 * empty the video driver counts, and only for x11 the answer of the callback.
 */
#include "host/sdl/drawing_path.h"

#include <gtest/gtest.h>

namespace tupix {
namespace {

TEST(DrawingPath, WhatTheUserAskedOfSdlThenTheGraphicsCardDecides) {
  struct Case {
    // Null stands for a setting not given, and the last case expects an empty one to count the
    // same.
    const char* renderDriver;
    const char* framebufferAcceleration;
    const char* videoDriver;
    bool hardwareGl;
    DrawingPath expected;
  };
  // The case with "software" and "1" shows which setting wins: "1" alone gives Renderer, but the
  // render driver goes first and gives Surface.
  const Case cases[] = {
      {nullptr, nullptr, "x11", false, DrawingPath::Surface},
      {nullptr, nullptr, "x11", true, DrawingPath::Renderer},
      // SDL's other drivers put their own surfaces through a renderer.
      {nullptr, nullptr, "wayland", false, DrawingPath::Renderer},
      {"software", nullptr, "x11", true, DrawingPath::Surface},
      {"opengl", nullptr, "x11", false, DrawingPath::Renderer},
      {"software", "1", "wayland", false, DrawingPath::Surface},
      {nullptr, "0", "x11", true, DrawingPath::Surface},
      {nullptr, "false", "wayland", true, DrawingPath::Surface},
      {nullptr, "1", "x11", false, DrawingPath::Renderer},
      {"", "", "x11", false, DrawingPath::Surface},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that a call made for one case does not count for the next.
    bool asked = false;
    DrawingPath path = choosePath(c.renderDriver, c.framebufferAcceleration, c.videoDriver, [&] {
      asked = true;
      return c.hardwareGl;
    });
    std::string what = std::string(c.renderDriver ? c.renderDriver : "-") + " " +
                       (c.framebufferAcceleration ? c.framebufferAcceleration : "-") + " " +
                       c.videoDriver;
    EXPECT_EQ(path, c.expected) << what;
    // Looking at the X server is left out where the answer does not depend on it.
    bool hintsDecide = (c.renderDriver && *c.renderDriver) ||
                       (c.framebufferAcceleration && *c.framebufferAcceleration);
    EXPECT_EQ(asked, !hintsDecide && std::string(c.videoDriver) == "x11") << what;
  }
}

}  // namespace
}  // namespace tupix
