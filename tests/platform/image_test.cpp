// PNG files: what is written reads back the same, and what is not a PNG is an error naming the file.
#include "platform/device/image.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/scene/texture.h"
#include "support/files.h"

using namespace platform;

namespace {

// Creates the folder on demand and returns it. create_directories accepts a folder that is already
// there, so each test can call this in whatever order they run. Nothing is cleared here, so files
// from an earlier test or run may still be present.
std::filesystem::path Dir() {
    auto dir = std::filesystem::path(TUMBLERON_TEST_TMP) / "image";
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(Png, WrittenPicturesReadBackPixelForPixel) {
    Bitmap image{3, 2, {}};
    // The 24 bytes run 0, 11, 22 up to 23 * 11 = 253, so none wraps past 255 and no two are equal.
    // A swapped channel, row or pixel therefore changes the comparison below.
    for (int i = 0; i < 3 * 2 * 4; ++i) image.pixels.push_back(static_cast<uint8_t>(i * 11));
    const std::string path = (Dir() / "round.png").string();
    std::string error;
    ASSERT_TRUE(WritePng(path, image, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    Texture texture;
    // Taken before the load, because the check below is relative: loading must raise the version,
    // whatever number it starts from.
    uint64_t version = texture.version;
    ASSERT_TRUE(LoadPngTexture(path, texture, error)) << error;
    EXPECT_EQ(texture.width, 3);
    EXPECT_EQ(texture.height, 2);
    EXPECT_EQ(texture.pixels, image.pixels);
    EXPECT_GT(texture.version, version);
}

TEST(Png, APictureIsWrittenThroughAFreshPrivateFileWhateverIsPlantedBesideIt) {
    const auto dir = Dir() / "planted";
    // A rerun would otherwise find the links in place, and create_symlink throws when the name
    // exists. The exact listing further down also needs a folder with no leftovers.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto victim = dir / "victim.txt";
    testfiles::WriteText(victim, "keep me");
    // Links planted where a fixed temporary name would be: a write through one overwrites its target.
    for (const char* name : {"shot.png.part", "shot.png.tmp", "shot.png~"})
        std::filesystem::create_symlink(victim, dir / name);
    const auto path = dir / "shot.png";
    std::string error;
    ASSERT_TRUE(WritePng(path.string(), Bitmap{1, 1, {1, 2, 3, 4}}, error)) << error;
    EXPECT_EQ(testfiles::ReadText(victim), "keep me");
    // is_symlink looks at the path itself without following it, so this fails if the picture's own
    // name ended up as a link.
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    // Private to the player, as the preferences are, and nothing left beside it.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The planted links must survive too, and one extra temporary file makes the lists differ.
    EXPECT_EQ(testfiles::Names(dir), (std::vector<std::string>{"shot.png", "shot.png.part", "shot.png.tmp",
                                                               "shot.png~", "victim.txt"}));
    Bitmap back;
    ASSERT_TRUE(LoadPng(path.string(), back, error)) << error;
    EXPECT_EQ(back.pixels, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(Png, BadFilesAreErrorsThatNameTheFileAndChangeNothing) {
    const auto dir = Dir();
    testfiles::WriteText(dir / "text.png", "not a picture");
    testfiles::WriteText(dir / "empty.png", "");
    // Nothing here creates missing.png, so it covers a file that can't be opened, while the other
    // two open but hold no picture.
    for (const auto& name : {"text.png", "empty.png", "missing.png"}) {
        const std::string path = (dir / name).string();
        // Starts as one pixel of four bytes, so the size checks below show whether a failed load
        // touched it.
        Texture texture(1, 1);
        std::string error;
        EXPECT_FALSE(LoadPngTexture(path, texture, error)) << name;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(texture.width, 1);
        EXPECT_EQ(texture.pixels.size(), 4u);
    }
    std::string error;
    EXPECT_FALSE(WritePng((dir / "none.png").string(), Bitmap{}, error));
    // The same error string is reused, so the check after this line looks at the message of this
    // call and not at that of the empty bitmap before it.
    EXPECT_FALSE(WritePng((dir / "no-such-dir" / "x.png").string(), Bitmap{1, 1, {1, 2, 3, 4}}, error));
    EXPECT_NE(error.find("no-such-dir"), std::string::npos) << error;
}

}  // namespace
