// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialogs.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <algorithm>

namespace dovra::toolkit {

namespace {

// Answered only by one of its buttons, as on the window system the program was made for: a
// stray Escape or a click on the close box must not count as "Nein" to "Abspeichern?".
class YesNoBox : public QMessageBox {
    Q_OBJECT
public:
    YesNoBox(const QString& title, const QString& text)
        : QMessageBox(QMessageBox::NoIcon, title, text) {
        setWindowModality(Qt::ApplicationModal);
        // Last: both the constructor and setWindowModality give a message box its close box.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    // A button's answer closes the box without a close event; any close event is the window
    // manager's close box.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// Refuses a name whose folder does not exist, and keeps the dialog open for another try.
class FileDialog : public QFileDialog {
    Q_OBJECT
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override {
        const QStringList chosen = selectedFiles();
        if (!chosen.isEmpty() && !QFileInfo(chosen.front()).dir().exists()) {
            QMessageBox::warning(this, windowTitle(),
                                 QStringLiteral("Der Ordner »%1« existiert nicht.\nÜberprüfen "
                                                "Sie, ob der richtige Pfad angegeben wurde.")
                                     .arg(QFileInfo(chosen.front()).path()));
            return;
        }
        QFileDialog::accept();
    }
};

} // namespace

QtDialogs::QtDialogs() {
    // Qt's file dialog stores its history, last folder and view in the user's settings when it
    // closes. Dovra keeps nothing between runs, so the settings go where nothing can be created:
    // a path below a device file is no folder, for root neither.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
    }
}

std::vector<NameFilter> parseNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    std::vector<NameFilter> filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        NameFilter entry;
        entry.description = parts[i].trimmed();
        const QString patternText = i + 1 < parts.size() ? parts[i + 1] : parts[i];
        for (const QString& raw : patternText.split(QLatin1Char(';'))) {
            const QString pattern = raw.trimmed();
            if (pattern.isEmpty() || pattern.contains(QLatin1Char(' '))) {
                continue;
            }
            entry.patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        if (entry.description.isEmpty() && entry.patterns.isEmpty()) {
            continue;
        }
        if (entry.patterns.isEmpty()) {
            entry.patterns << QStringLiteral("*");
        }
        if (entry.description == QLatin1String("*.*") || entry.description == QLatin1String("*")) {
            // A part that is nothing but the pattern for every file would show as "*.* (*)".
            entry.description = QStringLiteral("Alle Dateien");
        }
        filters.push_back(entry);
    }
    return filters;
}

QString qtNameFilter(const NameFilter& filter) {
    const QString list =
        QLatin1Char('(') + filter.patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    if (filter.description.endsWith(list)) {
        return filter.description;
    }
    return filter.description + QLatin1Char(' ') + list;
}

FileChoice QtDialogs::chooseFileAndFilter(const FileDialogRequest& request) {
    FileDialog dialog(nullptr, request.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setAcceptMode(request.kind == FileDialogRequest::Kind::Save ? QFileDialog::AcceptSave
                                                                       : QFileDialog::AcceptOpen);
    if (request.kind == FileDialogRequest::Kind::Folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        // A name that does not exist yet is accepted, as long as its folder does.
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    dialog.setDefaultSuffix(QString());
    QStringList nameFilters;
    for (const NameFilter& filter : parseNameFilters(request.filter)) {
        nameFilters << qtNameFilter(filter);
    }
    dialog.setNameFilters(nameFilters);
    if (!nameFilters.isEmpty()) {
        dialog.selectNameFilter(nameFilters.front());
    }
    if (!request.folder.isEmpty()) {
        dialog.setDirectory(request.folder);
    }
    if (!request.fileName.isEmpty()) {
        dialog.selectFile(request.fileName);
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return {
        dialog.selectedFiles().front(),
        static_cast<int>(std::max<qsizetype>(0, nameFilters.indexOf(dialog.selectedNameFilter())))};
}

bool QtDialogs::choosePrinter(QPrinter& printer) {
    QPrintDialog dialog(&printer);
    dialog.setWindowModality(Qt::ApplicationModal);
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::askYesNo(const QString& title, const QString& text) {
    YesNoBox box(title, text);
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace dovra::toolkit

#include "Dialogs.moc"
