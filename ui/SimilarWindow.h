// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace dovra {

// "Dovra – Ähnliche Kronkorken": the records most like the cap in the form, best first, each
// with its first picture small at the start of its row. It only shows what it is given; a
// click on a row asks for that record.
class SimilarWindow : public QWidget {
    Q_OBJECT
public:
    struct Row {
        std::int32_t position = 0; // in the collection
        QString setNumber;
        QString capNumber;
        QString name;
        QString country;
        QString foundDate;
        int percent = 0;
        QString picture; // the first picture's path; empty for none
    };

    explicit SimilarWindow(QWidget* parent = nullptr);
    ~SimilarWindow() override;

    // The rows found for the name typed (empty: nothing typed, so how to use the window shows).
    void showRows(const QString& typed, const std::vector<Row>& rows);
    // The rows found for a picture, its file's name in the line above them.
    void showPictureRows(const QString& fileName, const std::vector<Row>& rows);
    // A line above the rows instead of a count: a picture that could not be searched.
    void showNotice(const QString& notice);
    void showProgress(int done, int total, int unreadable);

    QTableWidget* table() const { return table_; }
    QLabel* status() const { return status_; }
    QLabel* progress() const { return progress_; }
    QPushButton* searchButton() const { return search_; }

signals:
    void recordChosen(std::int32_t position);
    void pictureSearchRequested();

private:
    void fill(const QString& status, const std::vector<Row>& rows);
    void loadPictures();
    void pictureLoaded(int generation, int row, const QImage& picture);

    QLabel* status_;
    QLabel* progress_;
    QPushButton* search_;
    QTableWidget* table_;
    std::vector<Row> rows_;
    int generation_ = 0; // of the latest rows: a picture of earlier ones is not shown
    // The same, for the worker that decodes the pictures.
    std::shared_ptr<std::atomic<int>> latest_ = std::make_shared<std::atomic<int>>(0);
};

} // namespace dovra
