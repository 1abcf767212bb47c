// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dovra::reference {

// Cuts the bytes of a collection file into lines while they arrive in blocks of any size, one
// byte at a time by the reading rules and nothing else, so that the program's scanner, which
// finds lines and fields many bytes at a time, can be checked against it.
// A line ends at CR, at LF or at CR LF (one break); LF CR is two breaks. A NUL ends a line and
// belongs to none. The end of the file ends a last line that has at least one byte; a file that
// ends with a break gives no extra empty line.
class LineSplitter {
public:
    // Feeds the next block of the file; calls onLine(std::string_view line) for every line the
    // block completes. The view is valid only during the call.
    template <class OnLine> void feed(std::string_view block, OnLine&& onLine) {
        for (const char c : block) {
            ++fed_;
            if (afterCr_) {
                afterCr_ = false;
                if (c == '\n') { // CR LF: one break, both bytes taken with the line
                    end(fed_, onLine);
                    continue;
                }
                end(fed_ - 1, onLine);
            }
            if (c == '\r') {
                afterCr_ = true; // the next byte tells how far the break reaches
            } else if (c == '\n' || c == '\0') {
                end(fed_, onLine);
            } else {
                line_ += c;
            }
        }
    }

    // The end of the file (or a read error, which counts as the end): completes a last line
    // without a break.
    template <class OnLine> void finish(OnLine&& onLine) {
        if (afterCr_ || !line_.empty()) {
            afterCr_ = false;
            end(fed_, onLine);
        }
    }

    // Bytes taken so far, up to and including the whole break (both bytes of CR LF) of the line
    // last reported.
    std::uint64_t consumed() const { return consumed_; }

private:
    template <class OnLine> void end(std::uint64_t consumed, OnLine& onLine) {
        consumed_ = consumed;
        onLine(std::string_view(line_));
        line_.clear();
    }

    std::string line_;     // the line so far
    bool afterCr_ = false; // line_ ended at a CR, and an LF after it would belong to its break
    std::uint64_t fed_ = 0;
    std::uint64_t consumed_ = 0;
};

} // namespace dovra::reference
