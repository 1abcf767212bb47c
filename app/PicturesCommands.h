// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

namespace dovra {

class PicturesWindow;
struct Program;

// "Bilder..." (F7): the window beside the main one that shows every picture of the record
// selected in RecordList and follows the selection live, while the preview keeps showing the
// first picture only.
class Pictures final {
public:
    explicit Pictures(Program& program);
    ~Pictures();
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    // Opens the window, or brings it to the front when it is open.
    void show();
    // Shows the pictures of the record selected now.
    void follow();
    // Null until first opened.
    PicturesWindow* window() const { return window_.get(); }

private:
    Program& program_;
    std::unique_ptr<PicturesWindow> window_;
};

// The entry in the menu "Ansicht" and the window's following of the list.
void setUpPictures(Program& program);

} // namespace dovra
