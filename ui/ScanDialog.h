// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scan/ScanImage.h"

#include <QDialog>
#include <QString>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dovra {

namespace toolkit {
class Dialogs;
}

class ScanView;

// What becomes of the caps of a scan.
enum class ScanUse {
    NewRecords,    // one new record per outline
    FirstPictures, // the picture of the list's rows, top to bottom
    Backs,         // a further picture beside the first picture of the list's rows
};

// What the list shows when the dialog opens, for saying beforehand what an assignment leaves
// out: how many rows, and for the first of them whether the record has a first picture.
struct ShownRows {
    int count = 0;
    std::vector<bool> haveFirstPicture;
};

// "Dovra – Scan einlesen": the scan with its caps outlined, what becomes of them and where
// their pictures go. "Übernehmen" closes it as accepted only with a folder that exists now and
// that a collection file can hold; backs need none, as they go beside their first pictures.
class ScanDialog : public QDialog {
    Q_OBJECT
public:
    ScanDialog(const QImage& scan, std::vector<scan::CapCircle> found, const QString& folder,
               ShownRows rows, toolkit::Dialogs& dialogs, QWidget* parent = nullptr);

    ScanUse use() const;
    // The outlines that are in, in reading order, in the scan's pixels.
    const std::vector<scan::CapCircle>& outlines() const;
    // The pictures' folder, absolute, as the user left it.
    QString folder() const;

    ScanView* view() const { return view_; }

    void accept() override;

private:
    void update();
    void chooseFolder();
    // Why the folder cannot be taken; empty when it can.
    QString folderProblem() const;

    toolkit::Dialogs& dialogs_;
    ShownRows rows_;
    QString base_; // what a relative folder is taken relative to
    ScanView* view_;
    QLabel* count_;
    QButtonGroup* uses_;
    QLineEdit* folder_;
    QPushButton* browse_;
    QLabel* message_;
    QPushButton* take_;
};

} // namespace dovra
