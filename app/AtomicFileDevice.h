// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "collection/AtomicFile.h"

#include <QIODevice>
#include <string>

namespace dovra {

// An AtomicFile as a device for writers that take a QIODevice, such as QPdfWriter. Writes are
// gathered into large blocks, each checked; after a failed one every write fails, so a writer
// that ignores one result still cannot make the file look whole. close() hands on the rest.
class AtomicFileDevice : public QIODevice {
public:
    explicit AtomicFileDevice(AtomicFile& file) : file_(file) {}
    ~AtomicFileDevice() override;

    bool isSequential() const override { return true; }
    void close() override;
    // True while every byte so far went into the file.
    bool intact() const { return intact_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    bool flush();

    AtomicFile& file_;
    std::string pending_;
    bool intact_ = true;
};

} // namespace dovra
