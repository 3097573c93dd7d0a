/*
 * Checks which folder is chosen for screenshots and how a path is shortened for showing. What the
 * choice depends on is handed in through ScreenshotPlaces, including the test of whether a folder
 * can be written to, so the folders in the table need not exist. Only user-dirs.dirs is a real
 * file, written for each case that has one into a temporary folder that serves as configHome.
 */
#include "host/record/screenshot_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>

namespace tupix {
namespace {

// The folders of a user that exist and can be written to, and a user-dirs.dirs.
struct Case {
  const char* what;
  std::string picturesVariable;
  std::string userDirs;  // the file's content, empty for none
  std::set<std::string> writable;
  // No value means that no folder could be written to.
  std::optional<std::string> expected;
};

TEST(ScreenshotFolder, ThePicturesFolderThenTheCoursewaresThenHome) {
  const std::string home = "/home/ann";
  // In the turned-off case home is writable and still "/cw" is expected: a pictures entry that
  // names the home folder itself counts as none, and the current folder comes before home.
  const Case cases[] = {
      {"from the environment", "/data/pics", "", {"/data/pics", "/cw", home}, "/data/pics"},
      {"from user-dirs.dirs",
       "",
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       {home + "/Bilder", "/cw", home},
       home + "/Bilder"},
      {"an absolute path in user-dirs.dirs",
       "",
       "# x\nXDG_PICTURES_DIR=\"/srv/p\"\n",
       {"/srv/p", "/cw"},
       "/srv/p"},
      {"the pictures folder missing",
       "",
       "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n",
       {"/cw", home},
       "/cw"},
      {"turned off (the home folder)", "", "XDG_PICTURES_DIR=\"$HOME/\"\n", {"/cw", home}, "/cw"},
      {"not named anywhere", "", "", {"/cw", home}, "/cw"},
      {"the courseware's folder read-only", "", "", {home}, home},
      {"nowhere to write", "", "", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    std::filesystem::path dirs =
        std::filesystem::temp_directory_path() / ("tupix-shot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dirs);
    // An empty userDirs must mean no file at all, also when a run that stopped early left one
    // behind.
    std::filesystem::remove(dirs / "user-dirs.dirs");
    if (!c.userDirs.empty()) {
      FILE* file = std::fopen((dirs / "user-dirs.dirs").c_str(), "w");
      ASSERT_TRUE(file);
      std::fputs(c.userDirs.c_str(), file);
      std::fclose(file);
    }
    ScreenshotPlaces places;
    places.picturesVariable = c.picturesVariable;
    places.home = home;
    places.configHome = dirs.string();
    places.current = "/cw";
    places.writable = [&](const std::filesystem::path& folder) {
      // Normalised as text alone, since these folders need not exist on the disk.
      return c.writable.count(folder.lexically_normal().string()) > 0;
    };
    std::optional<std::filesystem::path> folder = screenshotFolder(places);
    std::optional<std::string> found;
    if (folder) found = folder->lexically_normal().string();
    EXPECT_EQ(found, c.expected) << c.what;
    std::filesystem::remove_all(dirs);
  }
}

TEST(ScreenshotFolder, APathIsShownFromHome) {
  EXPECT_EQ(shownPath("/home/ann/Pictures/a.png", "/home/ann"), "~/Pictures/a.png");
  EXPECT_EQ(shownPath("/home/ann/Pictures/a.png", "/home/ann/"), "~/Pictures/a.png");
  // "/home/ann" begins this text but is not a folder above the file, so whole path parts have to
  // match.
  EXPECT_EQ(shownPath("/home/anna/a.png", "/home/ann"), "/home/anna/a.png");
  EXPECT_EQ(shownPath("/srv/a.png", ""), "/srv/a.png");
}

}  // namespace
}  // namespace tupix
