// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScanDialog.h"

#include "FileErrorTexts.h"
#include "ScanDialogTexts.h"
#include "ScanView.h"
#include "ui/toolkit/Dialogs.h"
#include "ui/toolkit/Text.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>

namespace dovra {

namespace say = texts::scanDialog;

// The given folder's parent becomes base_, the root for relative entries: with folder
// "/home/u/scans/Kronkorken", base_ is "/home/u/scans", and typing "Bilder" later resolves to
// "/home/u/scans/Bilder".
ScanDialog::ScanDialog(const QImage& scan, std::vector<scan::CapCircle> found,
                       const QString& folder, ShownRows rows, toolkit::Dialogs& dialogs,
                       QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), rows_(std::move(rows)),
      base_(QFileInfo(folder).absolutePath()) {
    setWindowTitle(say::title());
    view_ = new ScanView(scan, std::move(found), this);
    view_->setAccessibleName(say::view());
    count_ = new QLabel(this);
    count_->setAccessibleName(QStringLiteral("count"));
    auto* hint = new QLabel(say::hint(), this);
    hint->setWordWrap(true);

    uses_ = new QButtonGroup(this);
    auto* usesBox = new QVBoxLayout;
    // Each button's id is its ScanUse cast to int, which is what lets use() cast checkedId()
    // straight back.
    const std::pair<ScanUse, QString> choices[] = {{ScanUse::NewRecords, say::asNew()},
                                                   {ScanUse::FirstPictures, say::asFirstPicture()},
                                                   {ScanUse::Backs, say::asBack()}};
    for (const auto& [use, text] : choices) {
        auto* button = new QRadioButton(text, this);
        button->setAccessibleName(text);
        uses_->addButton(button, static_cast<int>(use));
        usesBox->addWidget(button);
    }
    // Checking one button before any signal is connected gives use() a valid ScanUse from the
    // start and triggers no early update().
    uses_->button(static_cast<int>(ScanUse::NewRecords))->setChecked(true);

    auto* folderCaption = new QLabel(say::folder(), this);
    folder_ = new QLineEdit(QDir::toNativeSeparators(folder), this);
    folder_->setAccessibleName(say::folder());
    folderCaption->setBuddy(folder_);
    browse_ = new QPushButton(say::chooseFolder(), this);
    browse_->setAccessibleName(say::chooseFolderTitle());
    browse_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The button is just wide enough for its caption plus 24 pixels, so the line edit takes all
    // spare width.
    browse_->setFixedWidth(browse_->fontMetrics().horizontalAdvance(say::chooseFolder()) + 24);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folderCaption);
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse_);

    message_ = new QLabel(this);
    message_->setAccessibleName(QStringLiteral("message"));
    message_->setWordWrap(true);
    // Problems and warnings below the folder are drawn in dark red.
    QPalette warning = message_->palette();
    warning.setColor(QPalette::WindowText, QColor(170, 0, 0));
    message_->setPalette(warning);

    auto* buttons = new QDialogButtonBox(this);
    take_ = buttons->addButton(say::take(), QDialogButtonBox::AcceptRole);
    take_->setDefault(true);
    buttons->addButton(say::cancel(), QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addWidget(count_);
    layout->addWidget(hint);
    layout->addLayout(usesBox);
    layout->addLayout(folderRow);
    layout->addWidget(message_);
    layout->addWidget(buttons);

    connect(view_, &ScanView::outlinesChanged, this, &ScanDialog::update);
    // idToggled fires twice on a switch, once for the button turned off and once for the one
    // turned on; reacting only to on runs update() once per change.
    connect(uses_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) {
            update();
        }
    });
    connect(folder_, &QLineEdit::textChanged, this, &ScanDialog::update);
    connect(browse_, &QPushButton::clicked, this, &ScanDialog::chooseFolder);
    connect(buttons, &QDialogButtonBox::accepted, this, &ScanDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ScanDialog::reject);
    // This first run fills the count, the message and the enabled states before the dialog is
    // shown.
    update();
}

ScanUse ScanDialog::use() const {
    return static_cast<ScanUse>(uses_->checkedId());
}

const std::vector<scan::CapCircle>& ScanDialog::outlines() const {
    return view_->outlines();
}

QString ScanDialog::folder() const {
    // The text is trimmed, given forward slashes, resolved against base_ when relative and cleaned
    // of "." and "..": with base_ "/a/b", "..\Bilder" becomes "/a/Bilder"; empty stays empty so
    // folderProblem() can ask for a folder.
    const QString typed = QDir::fromNativeSeparators(folder_->text().trimmed());
    return typed.isEmpty() ? QString() : QDir::cleanPath(QDir(base_).absoluteFilePath(typed));
}

QString ScanDialog::folderProblem() const {
    // Backs go beside their first pictures.
    if (use() == ScanUse::Backs) {
        return {};
    }
    const QString path = folder();
    if (path.isEmpty()) {
        return say::noFolder();
    }
    if (path.contains(QLatin1Char(';'))) {
        return say::semicolonInFolder();
    }
    if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'))) {
        return say::lineBreakInFolder();
    }
    // Testing whole code points keeps a surrogate pair together, so a character outside the basic
    // plane is judged and named as one.
    for (const char32_t character : path.toUcs4()) {
        const QString one = QString::fromUcs4(&character, 1);
        if (!toolkit::isWindows1252(one)) {
            return say::characterInFolder(one);
        }
    }
    // A path that does not exist yet passes; accept() creates it.
    if (QFileInfo(path).exists() && !QFileInfo(path).isDir()) {
        return say::notAFolder();
    }
    return {};
}

void ScanDialog::update() {
    const int outlines = static_cast<int>(view_->outlines().size());
    count_->setText(say::found(outlines));
    const QString problem = folderProblem();
    QString message = problem;
    // Row warnings are worked out only for the two assignment uses, and only when the folder has
    // no problem to show first.
    if (message.isEmpty() && use() != ScanUse::NewRecords) {
        // With 70 outlines and 65 rows, the message says the last 5 are not taken.
        if (outlines > rows_.count) {
            message = say::moreOutlinesThanRows(outlines, rows_.count);
        }
        if (use() == ScanUse::Backs) {
            // Only the first min(outlines, rows) rows get a back; rows beyond haveFirstPicture's
            // length are not counted as lacking one. With 3 outlines and flags {true, false,
            // false, true}, without is 2.
            const int assigned = std::min(outlines, rows_.count);
            int without = 0;
            for (int row = 0; row < assigned; ++row) {
                const auto r = static_cast<std::size_t>(row);
                without += r < rows_.haveFirstPicture.size() && !rows_.haveFirstPicture[r];
            }
            if (without > 0) {
                // Appended after any row-count warning, separated by a space.
                message += (message.isEmpty() ? QString() : QStringLiteral(" ")) +
                           say::rowsWithoutFirstPicture(without);
            }
        }
    }
    message_->setText(message);
    folder_->setEnabled(use() != ScanUse::Backs);
    browse_->setEnabled(use() != ScanUse::Backs);
    // Row warnings only inform; Take is blocked solely by having no outlines or by a folder
    // problem.
    take_->setEnabled(outlines > 0 && problem.isEmpty());
}

void ScanDialog::chooseFolder() {
    toolkit::FileDialogRequest request;
    request.kind = toolkit::FileDialogRequest::Kind::Folder;
    request.title = say::chooseFolderTitle();
    const QString now = folder();
    // The picker opens at the typed folder when it exists, otherwise at base_.
    request.folder = QFileInfo(now).isDir() ? now : base_;
    const QString chosen = dialogs_.chooseFile(request);
    if (!chosen.isEmpty()) {
        // Setting the text emits textChanged, which reruns update().
        folder_->setText(QDir::toNativeSeparators(chosen));
    }
}

void ScanDialog::accept() {
    // Repeats the button's verdict, so accept() reached by any other path still honours it.
    if (!take_->isEnabled()) {
        return;
    }
    if (use() == ScanUse::Backs) {
        QDialog::accept();
        return;
    }
    // Made now, so a folder that cannot be made is said here, with the dialog still open.
    std::error_code error;
    // Creating the folder here reports failure while the dialog is still open; a folder that
    // already exists is not an error.
    std::filesystem::create_directories(QFile::encodeName(folder()).toStdString(), error);
    if (error) {
        message_->setText(say::folderNotMade(QString::fromStdString(writeFailureReason(error))));
        return;
    }
    QDialog::accept();
}

} // namespace dovra
