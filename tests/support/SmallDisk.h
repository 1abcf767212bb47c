// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace dovra::test {

// A small file system of its own, mounted while it lives, to fill up: a full disk, which root
// cannot get around either. Mounting needs root and a system that allows it; see mounted().
class SmallDisk {
public:
    explicit SmallDisk(const std::string& folder) : folder_(folder) {
        std::filesystem::create_directory(folder_);
        mounted_ =
            std::system(
                ("mount -t tmpfs -o size=128k tmpfs '" + folder_ + "' 2>/dev/null").c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) {
            EXPECT_EQ(std::system(("umount '" + folder_ + "'").c_str()), 0);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
};

} // namespace dovra::test
