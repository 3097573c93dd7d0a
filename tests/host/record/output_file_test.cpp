/*
 * Checks on the real file system that output shows at its path only once it is complete, and what
 * happens with links, devices and paths that cannot be written. An OutputFile is opened, filled
 * with write and writeAt, and then either committed or abandoned; writeWholeFile does a whole
 * write in one call. Counting the files in a temporary folder shows whether anything was left
 * behind.
 */
#include "host/record/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/harness.h"

namespace tupix {
namespace {

namespace fs = std::filesystem;

// Counts the entries directly in the folder; a default-made iterator is the end.
std::size_t filesIn(const fs::path& folder) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(OutputFile, TheFileAppearsWholeAtItsPathOnlyWhenComplete) {
  harness::TempDir dir;
  fs::path path = dir.write("out.txt", "an older file\n");
  // Used again after the commit, which must therefore leave it ready for another open.
  OutputFile file;
  std::string error;
  ASSERT_TRUE(file.open(path, error)) << error;
  ASSERT_TRUE(file.write("new ", 4));
  ASSERT_TRUE(file.write("text\n", 5));
  // Replaces three bytes at offset 0 and leaves the length at 9.
  ASSERT_TRUE(file.writeAt(0, "NEW", 3));
  EXPECT_EQ(harness::readFile(path), "an older file\n");  // until it is complete
  ASSERT_TRUE(file.commit(error)) << error;
  EXPECT_EQ(harness::readFile(path), "NEW text\n");
  EXPECT_EQ(filesIn(dir.path()), 1u);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask can only be read by setting another, so it is 0 for a moment and then put back. With
  // a mask of 022 the file must have mode 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);  // as any new file

  // Dropped unfinished: the path keeps what it had, and nothing else is left.
  ASSERT_TRUE(file.open(dir.path() / "other.txt", error)) << error;
  file.write("half", 4);
  file.abandon();
  EXPECT_EQ(filesIn(dir.path()), 1u);
}

TEST(OutputFile, ALinkKeepsPointingAtTheFileItNames) {
  harness::TempDir dir;
  fs::path target = dir.write("real.txt", "old\n");
  // The link's target is relative, so it is looked up from the folder of the link, not from the
  // working directory.
  fs::create_symlink("real.txt", dir.path() / "link.txt");
  std::string error;
  ASSERT_TRUE(writeWholeFile(dir.path() / "link.txt", "new\n", 4, error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.txt"));
  EXPECT_EQ(harness::readFile(target), "new\n");
}

TEST(OutputFile, ADeviceIsWrittenStraightAndItsFailureTold) {
  std::string error;
  EXPECT_TRUE(writeWholeFile("/dev/null", "x", 1, error)) << error;
  // Linux lets this device be opened but fails each write to it as if the disk were full.
  EXPECT_FALSE(writeWholeFile("/dev/full", "x", 1, error));
  EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
  harness::TempDir dir;
  EXPECT_FALSE(writeWholeFile(dir.path() / "no/such/folder.txt", "x", 1, error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  EXPECT_FALSE(writeWholeFile(dir.path(), "x", 1, error));
  EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
}

}  // namespace
}  // namespace tupix
