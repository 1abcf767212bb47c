// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "collection/CollectionListener.h"
#include "scan/CapSignature.h"

#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

namespace dovra {

class NameIndex;
class PictureIndexer;
class SimilarWindow;
struct PhotoReading;
struct Program;

// "Ähnliche Kronkorken..." (F8): the window beside the main one that lists the records most
// like the name and country in the form, or like a picture: one searched with "Bild suchen..."
// or chosen in the form. It follows the form as it is typed in and the collection as it
// changes. The index of names and the signatures of the pictures are made when the window is
// first opened and follow every change from then on, also while the window is closed.
class Similar final : private CollectionListener {
public:
    explicit Similar(Program& program);
    ~Similar() override;
    Similar(const Similar&) = delete;
    Similar& operator=(const Similar&) = delete;

    // Opens the window, or brings it to the front when it is open.
    void show();
    // Lists the records like the form's cap, once the program has done with what changed it.
    void followSoon();
    // The same after the name or the country changed: the window asks by the name again.
    void followName();
    // Null until first opened.
    SimilarWindow* window() const { return window_.get(); }
    PictureIndexer* pictures() const { return pictures_.get(); }

    // Searches the collection's pictures for the one in the file, as "Bild suchen..." does.
    void searchPicture(const QString& path);
    // The form's picture changed: a file that is there is searched at once.
    void followPicture();

private:
    void follow();
    void choose(std::int32_t position);
    void askForPicture();
    void pictureRead(const QString& path, const PhotoReading& photo);
    void pictureIndexed(bool caughtUp);
    void listPicture();
    void wantPictures(PositionRange range);

    void recordsInserted(std::span<const PositionRange> ranges) override;
    void recordsRemoved(std::span<const PositionRange> ranges) override;
    void recordsChanged(PositionRange range) override;

    Program& program_;
    std::unique_ptr<NameIndex> index_;
    std::unique_ptr<PictureIndexer> pictures_;
    // The picture the window shows the records like, by its file's name and its signature
    // (none when it had no cap on it); no name: the window lists by the form's name.
    QString pictureFile_;
    std::optional<scan::CapSignature> pictureSignature_;
    int pictureReading_ = 0; // of the latest photo asked for: an earlier one arriving is dropped
    std::unique_ptr<SimilarWindow> window_;
    QTimer follow_; // many changes in one turn of the loop make one new list
    QTimer relist_; // a photo's list anew while its comparison goes on
};

// The entry in the menu "Ansicht" and the window's following of the form.
void setUpSimilar(Program& program);

} // namespace dovra
