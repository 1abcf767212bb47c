// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <system_error>
#include <vector>

namespace dovra {

// How a step of writing a file went: done, or the system's error that stopped it, so that the
// caller can say why. Tests as true when the step was done.
class [[nodiscard]] FileResult {
public:
    FileResult() = default;
    static FileResult failed(int error) { return FileResult(error); }

    explicit operator bool() const { return error_ == 0; }
    std::error_code error() const { return {error_, std::generic_category()}; }

private:
    explicit FileResult(int error) : error_(error) {}
    int error_ = 0;
};

// While held, SIGXFSZ raised on this thread by a write past the file-size limit (ulimit -f) is
// dropped rather than ending the process, so the write fails with EFBIG and can say why; the
// rest of the process keeps the signal's usual meaning.
class FileSizeSignalHold {
public:
    FileSizeSignalHold() = default;
    ~FileSizeSignalHold() { release(); }
    FileSizeSignalHold(const FileSizeSignalHold&) = delete;
    FileSizeSignalHold& operator=(const FileSizeSignalHold&) = delete;

    void hold();
    void release();

private:
    bool held_ = false;
    sigset_t before_{}; // this thread's mask before the hold
};

// Replaces a file as a whole or not at all: the new contents go into a temporary file beside
// it, every write is checked (a full disk often shows only as a short write), the data is
// flushed to disk, and one rename puts it in place. Until commit() succeeds the old file stays
// as it was, whatever happens to the program or the disk meanwhile. The old contents stay
// beside the file as NAME~ (one generation), made only once the new contents are safe on disk,
// so a failed save leaves both the file and its backup as they were; a file made from the
// collection rather than holding it, such as an export, can go without.
//
// The temporary file has no name while it is written where the file system allows it, so a
// killed save leaves nothing; elsewhere the next save removes what a killed one left (see
// TemporaryFiles.h).
//
// A file-size limit (ulimit -f) would end the process with SIGXFSZ at the first write past it.
// From open() until the save is over the signal is held back on the saving thread only, and
// dropped there, so the write fails with EFBIG while the rest of the process keeps the
// signal's usual meaning.
//
// Where a rename would change what the file is, the new contents are written into the file
// itself instead: a folder the user may not write, a file with several hard links, a file of
// another owner that the user may write but not give away. Then every byte is known before the
// first one is written, so running out of room is found before the file is touched.
class AtomicFile {
public:
    enum class Temporary {
        Unnamed, // O_TMPFILE where the file system has it, a named file otherwise
        Named,   // always a named file, as on file systems without O_TMPFILE
    };

    enum class Backup {
        Kept, // the old contents as NAME~
        None, // the old contents go; a NAME~ there already stays as it is
    };

    explicit AtomicFile(std::string path, Temporary temporary = Temporary::Unnamed,
                        Backup backup = Backup::Kept);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Fails when the file cannot be written: no such folder, a folder in its place, no rights.
    FileResult open();
    // After a failed write, every later write and the commit fail with its error.
    FileResult write(std::string_view bytes);
    FileResult commit();
    // Why the file failed since the last open(): the first error, also after the commit, for
    // callers whose writer handed on only whether a write went through.
    std::error_code error() const { return {failure_, std::generic_category()}; }

private:
    struct Old {
        bool exists = false;
        uid_t owner = 0;
        gid_t group = 0;
        mode_t mode = 0;
        off_t size = 0;
        bool backedUp = false; // NAME~ is already a second name of it
    };

    // Each failure records the first error and returns false.
    bool fail(int error);
    bool failWithErrno();

    bool openFile();
    bool openReplacing();
    bool openInPlace();
    bool commitReplacing();
    bool commitInPlace();
    bool renameReplacing(const std::string& from, const std::string& to);
    bool backUp(bool mayLink);
    bool copyOld(int into);
    void dropTemporary();
    void discard();
    void startWriteback(std::size_t added);

    std::string path_;          // as given; open() follows links
    std::string name_;          // the file's name in folder_
    std::string prefix_;        // of this file's temporary names
    std::string temporaryName_; // empty while the temporary file has no name
    Temporary temporary_;
    Backup backup_;
    Old old_;
    int folder_ = -1;
    int descriptor_ = -1;
    bool inPlace_ = false;
    int error_ = 0;                     // the first failure's, 0 while all went well
    int failure_ = 0;                   // the same, kept until the next open()
    FileSizeSignalHold fileSizeSignal_; // held on this thread from open() until the end
    std::string pending_;               // an in-place save's contents
    std::vector<int> replaced_;     // files the save put out of the folder, held until it is over
    std::uint64_t written_ = 0;     // bytes written to the temporary file
    std::uint64_t writingBack_ = 0; // of which the disk was asked to take so far
};

} // namespace dovra
