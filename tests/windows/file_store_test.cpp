// The Windows file store reads and replaces only files on a disk: a device
// name (NUL and CON, which Windows opens with any folder or extension) or a
// folder at either name is refused and left alone.
#include "platform/file_store.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>

namespace {

using platform::FileRead;
using platform::FileReplace;

const uint8_t kBytes[] = {1, 2, 3, 4};

std::string scratchName(const char* leaf) {
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    return std::string(folder) + "file_store_test_" + std::to_string(GetCurrentProcessId()) + "_" + leaf;
}

TEST(WindowsFileStore, DevicesAreNeitherReadNorReplaced) {
    for (const char* device : {"NUL", "CON"}) {
        SCOPED_TRACE(device);
        uint8_t buffer[4];
        int32_t count = -1;
        EXPECT_EQ(platform::readFileStart(device, buffer, sizeof buffer, &count), FileRead::CannotOpen);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(platform::replaceFile(device, kBytes, sizeof kBytes), FileReplace::CannotCreate);
    }
}

TEST(WindowsFileStore, AFolderAtTheTemporaryNameIsLeftAndTheFileKept) {
    const std::string path = scratchName("state.isd");
    const std::string temp = path + ".tmp";
    ASSERT_EQ(platform::replaceFile(path.c_str(), kBytes, sizeof kBytes), FileReplace::Replaced);
    ASSERT_NE(CreateDirectoryA(temp.c_str(), nullptr), 0);
    const uint8_t other[] = {9, 9};
    EXPECT_EQ(platform::replaceFile(path.c_str(), other, sizeof other), FileReplace::CannotCreate);
    EXPECT_NE(GetFileAttributesA(temp.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    uint8_t buffer[8];
    int32_t count = 0;
    EXPECT_EQ(platform::readFileStart(path.c_str(), buffer, sizeof buffer, &count), FileRead::Read);
    EXPECT_EQ(count, 4);
    RemoveDirectoryA(temp.c_str());
    DeleteFileA(path.c_str());
}

}  // namespace
