// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "collection/AtomicFile.h"

#include <QIODevice>
#include <string>
#include <system_error>

namespace dovra {

// An AtomicFile as a device for writers that take a QIODevice, such as QPdfWriter. Writes are
// gathered into large blocks, each checked; after a failed one every write fails, so a writer
// that ignores one result still cannot make the file look whole. close() hands on the rest.
// Nothing is thrown out of it: the writer calling it is Qt's code, which no exception may
// cross, so running out of memory fails the write like a full disk does.
class AtomicFileDevice : public QIODevice {
public:
    explicit AtomicFileDevice(AtomicFile& file) : file_(file) {}
    ~AtomicFileDevice() override;

    bool isSequential() const override { return true; }
    void close() override;
    // True while every byte so far went into the file.
    bool intact() const { return error_ == 0; }
    // Why a write failed: the file's error, or no memory for the block.
    std::error_code error() const { return {error_, std::generic_category()}; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    bool flush();

    AtomicFile& file_;
    std::string pending_;
    int error_ = 0;
};

} // namespace dovra
