// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <vector>

class QHBoxLayout;
class QLabel;

namespace dovra {

// "Dovra – Bilder": every picture of one cap side by side, each as large as the window allows,
// its front first. The pictures are decoded on a worker thread, so a large photo holds neither
// this window nor the main one; a picture asked for again before it arrived is not shown late.
class PicturesWindow : public QWidget {
    Q_OBJECT
public:
    explicit PicturesWindow(QWidget* parent = nullptr);
    ~PicturesWindow() override;

    // The cap's pictures (the first the record's own) under the caption; none and an empty
    // caption when no cap is selected.
    void showPictures(const QString& caption, const QStringList& paths);

    const QStringList& paths() const { return paths_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    void loaded(int generation, int index, const QImage& picture);

    QLabel* caption_;
    QHBoxLayout* row_;
    std::vector<QLabel*> cells_;
    QStringList paths_;
    QTimer reload_;      // a resize loads the pictures again at their new size, once it settles
    int generation_ = 0; // of the latest load: a picture of an earlier one is not shown
};

} // namespace dovra
