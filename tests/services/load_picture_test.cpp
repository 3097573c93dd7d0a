/*
 * Loads picture files from a temporary folder into a prefilled buffer and checks what was copied,
 * what was refused and what stayed untouched. The helper load() runs one load from start to end
 * and returns a snapshot, so the tests only build file contents and compare results. The files
 * start with a marker byte and seven header bytes in total, followed by the image data, whose size
 * the header's Length gives. Refusals are seen as the program's end, with its status and message.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "services/pictures.h"
#include "support/harness.h"
#include "support/picture_files.h"

namespace tupix {
namespace {

using harness::imageBytes;
using harness::pictureFile;
using harness::ProgramRun;
using harness::TempDir;

// A byte that still holds this after a load was not written. It differs from zero, so bytes loaded
// as zeros can be told from bytes left alone.
constexpr std::uint8_t kUntouched = 0xEE;

// Copied out of the run, so the results remain readable once the machine, the buffer and the
// folder are gone.
struct Loaded {
  // Empty when the load returned normally.
  std::optional<ProgramEnd> end;
  std::vector<std::uint8_t> bytes;
  std::string name;
  std::size_t openFiles = 0;
};

// Loads `fileName` from a folder holding `files` into a 532-byte buffer prefilled with
// kUntouched.
Loaded load(std::initializer_list<std::pair<std::string, std::string>> files,
            std::string_view fileName = "B1.DAT", std::size_t capacity = 532) {
  // Declared before the run that works in this folder, so it is destroyed after it.
  TempDir dir;
  for (const auto& [name, content] : files) dir.write(name, content);
  ProgramRun run("", dir.path());
  ImageBuffer buffer(capacity);
  std::fill(buffer.bytes().begin(), buffer.bytes().end(), kUntouched);
  Loaded result;
  // endOf turns a fatal end into a value, which lets the lines below record the buffer and the
  // open files after a refusal as well.
  result.end = harness::endOf([&] { loadPicture(run.machine, fileName, buffer); });
  result.bytes.assign(buffer.bytes().begin(), buffer.bytes().end());
  result.name = buffer.name();
  result.openFiles = run.machine.dos.openCount();
  return result;
}

std::string frame(int w = 20, int h = 16) {
  // Pixel values stay within 0 to 3 and change along both axes: row 0 runs 0, 3, 2, 1 and row 1
  // starts at 1.
  return imageBytes(w, h, [](int x, int y) { return (x * 3 + y) % 4; });
}

TEST(LoadPicture, CopiesTheDataWhateverTheHeaderWordsAndTrailingBytes) {
  std::string image = frame();
  for (std::uint16_t segment : {0, 0xB800, 0xFFFF}) {
    Loaded loaded =
        load({{"B1.DAT", pictureFile(image, -1, "trailing bytes never read", segment, 0x1234)}});
    // The message is evaluated only when the assertion fails, and then `end` holds a value.
    ASSERT_FALSE(loaded.end) << loaded.end->message;
    EXPECT_EQ(std::string(loaded.bytes.begin(), loaded.bytes.begin() + image.size()), image);
    // Beyond the data the buffer is left as it was.
    EXPECT_EQ(loaded.bytes[image.size()], kUntouched);
    EXPECT_EQ(loaded.name, "B1.DAT");
    EXPECT_EQ(loaded.openFiles, 0u);
  }
}

TEST(LoadPicture, FindsTheFileWhateverItsLetterCase) {
  for (const char* onDisk : {"SPACE.dat", "SPACE.DAT", "space.dat", "Space.Dat"}) {
    Loaded loaded = load({{onDisk, pictureFile(frame())}}, "SPACE.dat");
    EXPECT_FALSE(loaded.end) << onDisk;
    // The buffer takes the name as the caller spelled it, not as the folder has it.
    EXPECT_EQ(loaded.name, "SPACE.dat") << onDisk;
  }
}

TEST(LoadPicture, RefusesFilesThatWillNotDo) {
  std::string image = frame();  // 20 x 16: 4 + 16 x 5 = 84 bytes
  std::string wide = imageBytes(100, 21, [](int, int) { return 2; });  // 4 + 21 x 25 = 529
  // The image itself needs 529 bytes; three more bring Length to exactly the capacity, which also
  // shows that Length may exceed what the image needs.
  std::string full = imageBytes(100, 21, [](int, int) { return 2; }) + "\1\2\3";  // 532
  struct Case {
    const char* what;
    std::string content;  // of "B1.DAT"; nothing when empty and `present` is false
    bool present;
    int status;  // 0: loads
  };
  // Length must be at least 4, at most the capacity, and no less than the width and height in the
  // data call for: the 100 x 21 header over 84 bytes is refused because it needs 529. With Length
  // 200 the data runs to byte 207, into a second 128-byte record. Cut at 128, that record has
  // nothing and the load ends with 62; cut at 129, its single byte is enough.
  const Case cases[] = {
      {"missing", "", false, 53},
      {"empty", "", true, 54},
      {"marker FE", "\xFE" + pictureFile(image).substr(1), true, 54},
      {"marker 00", std::string(1, '\0') + pictureFile(image).substr(1), true, 54},
      {"only the marker", "\xFD", true, 54},  // Length reads as 0
      {"Length 0", pictureFile(image, 0), true, 54},
      {"Length 3", pictureFile(image, 3), true, 54},
      {"Length 4, a 0 x 0 image", pictureFile(std::string(4, '\0'), 4), true, 0},
      {"Length one short of the image", pictureFile(image, 83), true, 54},
      {"Length at the capacity", pictureFile(full), true, 0},
      {"Length one over the capacity", pictureFile(full + "x"), true, 54},
      {"Length 65535", pictureFile(full, 65535), true, 54},
      {"image wider than its Length", pictureFile(wide.substr(0, 4) + image.substr(4), 84), true,
       54},
      // A 100-byte file read as one record of 128: the 27 bytes it lacks of 7 + 120 are zeros.
      {"short within its last record", pictureFile(frame(), 120).substr(0, 100), true, 0},
      {"short by more than its last record",
       pictureFile(image + std::string(200, 'x'), 200).substr(0, 128), true, 62},
      {"one byte into a second record",
       pictureFile(image + std::string(200, 'x'), 200).substr(0, 129), true, 0},
  };
  for (const Case& c : cases) {
    Loaded loaded = c.present ? load({{"B1.DAT", c.content}}) : load({});
    if (c.status == 0) {
      EXPECT_FALSE(loaded.end) << c.what << ": " << loaded.end->message;
    } else {
      // Must stop the test on failure, because the next two lines read through `end`.
      ASSERT_TRUE(loaded.end) << c.what;
      EXPECT_EQ(loaded.end->status, c.status) << c.what;
      EXPECT_EQ(loaded.end->segment, 0x0C60) << c.what;
    }
    // Holds for refusals too: a load that ends the program after opening the file has to close it
    // first.
    EXPECT_EQ(loaded.openFiles, 0u) << c.what;
    // No Length ever reaches past the buffer: the check is on its size, which stays 532.
    EXPECT_EQ(loaded.bytes.size(), 532u) << c.what;
  }
}

TEST(LoadPicture, ShortLastRecordLoadsAsZeros) {
  std::string image = frame();  // 84 bytes; the file stops 20 bytes into it
  Loaded loaded = load({{"B1.DAT", pictureFile(image).substr(0, 7 + 64)}});
  ASSERT_FALSE(loaded.end);
  EXPECT_EQ(std::string(loaded.bytes.begin(), loaded.bytes.begin() + 64), image.substr(0, 64));
  // These 20 bytes were in no part of the file, yet they are written as zeros rather than left at
  // the prefill.
  for (std::size_t i = 64; i < image.size(); ++i) EXPECT_EQ(loaded.bytes[i], 0) << i;
  // The zeros stop at Length, byte 84, and do not run on to the end of the 128-byte record.
  EXPECT_EQ(loaded.bytes[image.size()], kUntouched);
}

TEST(LoadPicture, BadMarkerLeavesTheBufferAlone) {
  Loaded loaded = load({{"B1.DAT", "\x01" + pictureFile(frame()).substr(1)}});
  ASSERT_TRUE(loaded.end);
  EXPECT_EQ(loaded.end->message, "Bad file mode");
  // The marker is checked before anything is copied, so a refused file costs the caller neither
  // the old bytes nor the name. ASSERT stops at the first changed byte instead of reporting up to
  // 532 of them.
  for (std::uint8_t byte : loaded.bytes) ASSERT_EQ(byte, kUntouched);
  EXPECT_EQ(loaded.name, "");
}

}  // namespace
}  // namespace tupix
