// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace dovra::test {

// A fresh folder of its own for each test of files written and replaced, removed afterwards,
// with what such tests look at: a file's bytes and the names in a folder.
class FolderTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/dovra-folder-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string path(const std::string& name) const { return (folder / name).string(); }
    static void put(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Sorted, so a comparison does not depend on the order the file system lists them in.
    std::vector<std::string> names(const std::filesystem::path& where) const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(where)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    std::vector<std::string> names() const { return names(folder); }

    std::filesystem::path folder;
};

} // namespace dovra::test
