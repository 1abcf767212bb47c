// SPDX-License-Identifier: GPL-3.0-or-later
#include "PicturePreview.h"

#include "CommandTexts.h"
#include "ListCommands.h"
#include "Program.h"
#include "ProgramStatus.h"
#include "picture/PictureFile.h"
#include "ui/toolkit/Text.h"

#include <QDir>

namespace dovra {

// The preview lives in the toolkit's picture slot for PictureNumber::Preview, so assigning through
// this reference replaces what PictureView draws once showPicture is called at the end.
void showPictureFile(Program& program, const QString& path) {
    QImage& picture = program.toolkit.picture(PictureNumber::Preview);
    picture = QImage(); // released first: a load that fails leaves no picture
    // The event loop's current turn goes along with the path, which is what lets the two events of
    // one click share a single load instead of decoding the file twice.
    picture = program.pictureLoader.load(path, program.toolkit.events().turn());
    program.toolkit.showPicture(Control::PictureView, PictureNumber::Preview);
}

std::optional<QString> choosePictureFile(Program& program, const QString& proposedName) {
    toolkit::FileDialogRequest request;
    request.kind = toolkit::FileDialogRequest::Kind::Open;
    request.title = texts::picture::kChooseTitle.toString();
    request.filter = texts::picture::kChooseFilter.toString();
    request.folder = QDir::homePath();
    request.fileName = proposedName;
    QString path = program.toolkit.dialogs().chooseFile(request);
    // A refused path raises the notice here, so callers only need to check for nullopt and must
    // not report anything themselves.
    if (path.contains(QLatin1Char(';')) || !toolkit::isWindows1252(path)) {
        enterNoticeMode(program, texts::picture::kUnstorableName);
        return std::nullopt;
    }
    return path;
}

void browseForPicture(Program& program) {
    // The home folder stands in for the drive C: that is not here.
    const std::optional<QString> path =
        choosePictureFile(program, texts::picture::kProposedName.toString());
    // Nothing means the name was refused and a notice is already up; the form and the preview stay
    // as they were.
    if (!path) {
        return;
    }
    program.toolkit.setText(Control::ImagePathField, toolkit::fromQString(*path));
    // Only a non-empty path is loaded, so no load is attempted for an empty name.
    if (!path->isEmpty()) {
        showPictureFile(program, *path);
    }
}

void previewSelectedRow(Program& program) {
    // With no row selected, nothing happens at all, not even the loading text in the status area.
    if (program.toolkit.selectedRow(Control::RecordList) < 0) {
        return;
    }
    showStatus(program, texts::picture::kLoading);
    // When the row maps to no record, the previous picture stays, yet the status still ends on the
    // loaded text.
    if (const CapRecord* record = recordOfSelectedRow(program)) {
        showPictureFile(program, toolkit::toQString(record->imagePath()));
    }
    showStatus(program, texts::picture::kLoaded);
}

} // namespace dovra
