/*
 * Checks the two conversions between a module's emulator and the page: key events going in and
 * picture bytes coming out. DOM key codes become the emulator's key numbers, and ModuleKeyboard
 * decides whether a press is a host action or a key for the module. On the way back, RGB bytes,
 * with or without a fourth byte, are reduced to a frame of CGA colour numbers. The frame test
 * takes its input colours from pixelColour, so it follows that palette and not a second table.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/screen/frame_scaler.h"
#include "host/web/module_frame.h"
#include "host/web/module_keys.h"

namespace tupix {
namespace {

TEST(ModuleKeys, EveryKindOfKeyHasTheEmulatorsNumber) {
  struct Case {
    const char* code;
    int number;
  };
  // The last rows pin the answer for keys without a number: MetaLeft and Lang1 give 0, the same
  // value a host action carries as its emulator key.
  const std::vector<Case> cases = {
      {"KeyA", 65},        {"KeyZ", 90},
      {"Digit0", 48},      {"Digit9", 57},
      {"F1", 290},         {"F12", 301},
      {"Numpad0", 320},    {"Numpad9", 329},
      {"Enter", 257},      {"Escape", 256},
      {"Space", 32},       {"Backspace", 259},
      {"ArrowUp", 265},    {"ArrowLeft", 263},
      {"Equal", 61},       {"NumpadEnter", 335},
      {"NumpadAdd", 334},  {"ShiftLeft", 340},
      {"ShiftRight", 344}, {"ControlLeft", 341},
      {"AltRight", 346},   {"CapsLock", 280},
      {"NumLock", 282},    {"MetaLeft", 0},
      {"Lang1", 0},        {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(emulatorKey(c.code), c.number) << c.code;
}

TEST(ModuleKeys, ThePagesOwnKeysStayThePagesAndTheRestGoToTheModule) {
  ModuleKeyboard keyboard;
  ModuleKeyboard::Meaning f5 = keyboard.event(true, "F5", "F5", kDomCtrl, false);
  EXPECT_EQ(f5.action, HostAction::Screenshot);
  // A press taken as a host action has emulator key 0, so it is not a key for the module as well;
  // F5 without Ctrl is 294 on press and release alike.
  EXPECT_EQ(f5.emulatorKey, 0);
  EXPECT_EQ(keyboard.event(true, "Enter", "Enter", kDomAlt, false).action,
            HostAction::ToggleFullscreen);
  ModuleKeyboard::Meaning plain = keyboard.event(true, "F5", "F5", 0, false);
  EXPECT_EQ(plain.action, HostAction::None);
  EXPECT_EQ(plain.emulatorKey, 294);
  EXPECT_EQ(keyboard.event(false, "F5", "F5", 0, false).emulatorKey, 294);
  // The module's screen is not the courseware's: Ctrl+C is the module's to read.
  ModuleKeyboard::Meaning copy = keyboard.event(true, "KeyC", "c", kDomCtrl, false);
  EXPECT_EQ(copy.action, HostAction::None);
  EXPECT_EQ(copy.emulatorKey, 67);
}

// RGB bytes for pixels given as 0xRRGGBB.
std::vector<std::uint8_t> rgbBytes(const std::vector<std::uint32_t>& pixels, int bytesPerPixel) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t p : pixels) {
    bytes.push_back(static_cast<std::uint8_t>(p >> 16));
    bytes.push_back(static_cast<std::uint8_t>(p >> 8));
    bytes.push_back(static_cast<std::uint8_t>(p));
    // The fourth byte is filler: three and four bytes a pixel must give the same frame.
    if (bytesPerPixel == 4) bytes.push_back(0xFF);
  }
  return bytes;
}

std::uint32_t cgaRgb(int colour) {
  return pixelColour(static_cast<std::uint8_t>(colour), PixelOrder::Argb) & 0xFFFFFF;
}

TEST(ModuleFrame, TheEmulatorsDoubledLinesAndNearColoursBecomeTheCgaFrame) {
  // 640 x 400: each CGA line twice. Line 0 holds every colour (as the CGA's exact values, then
  // as an emulator's 6-bit palette gives them); the second copy of each line is ignored.
  const int width = 640, height = 400;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xFFFFFF);
  for (int y = 0; y < height; y += 2)
    for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y) * width + x] = 0;
  for (int colour = 0; colour < 16; ++colour) {
    pixels[static_cast<std::size_t>(colour)] = cgaRgb(colour);
    std::uint32_t sixBit = 0;
    // Clearing the low two bits of each component imitates a 6-bit palette: 0xAA becomes 0xA8 and
    // 0xFF becomes 0xFC, near the exact value but not equal to it.
    for (int shift : {0, 8, 16}) sixBit |= (((cgaRgb(colour) >> shift) & 0xFF) & 0xFC) << shift;
    pixels[static_cast<std::size_t>(16 + colour)] = sixBit;
  }
  for (int bytesPerPixel : {3, 4}) {
    std::vector<std::uint8_t> bytes = rgbBytes(pixels, bytesPerPixel);
    Frame frame;
    cgaFrameOf(bytes.data(), width, height, bytesPerPixel, frame);
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 200);
    for (int colour = 0; colour < 16; ++colour) {
      EXPECT_EQ(frame.colours[static_cast<std::size_t>(colour)], colour) << bytesPerPixel;
      EXPECT_EQ(frame.colours[static_cast<std::size_t>(16 + colour)], colour) << bytesPerPixel;
    }
    // The 32 test pixels are followed by black in every even source line. The odd lines are white,
    // so taking a second copy would show a colour other than 0 here.
    for (std::size_t i = 32; i < frame.colours.size(); ++i)
      ASSERT_EQ(frame.colours[i], 0) << "pixel " << i << " of a line's first copy";
  }
  // A 320 x 200 frame is the CGA's size already.
  std::vector<std::uint8_t> small = rgbBytes(std::vector<std::uint32_t>(320 * 200, cgaRgb(14)), 3);
  Frame frame;
  cgaFrameOf(small.data(), 320, 200, 3, frame);
  EXPECT_EQ(frame.width, 320);
  EXPECT_EQ(frame.height, 200);
  EXPECT_EQ(frame.colours.front(), 14);
}

}  // namespace
}  // namespace tupix
