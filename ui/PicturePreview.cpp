/*
 * Loads pictures into the program's preview control and chooses picture files through the
 * toolkit's dialogs. showPictureFile is the one path into the preview: it decodes a file, scales
 * it with scaleToPictureSize and points the PictureView control at the shared previewPicture slot.
 * browseForPicture and previewSelectedRow both end in it, the first after an open dialog and the
 * second for the record of the selected list row.
 */
#include "PicturePreview.h"

#include "ListView.h"
#include "Program.h"
#include "StatusArea.h"
#include "toolkit/PictureFile.h"
#include "toolkit/PictureScaling.h"
#include "toolkit/Text.h"

#include <QDir>

namespace dovra {

void showPictureFile(Program& program, const QString& path) {
    // The slot is held by reference, so the image assigned here is what the PictureView control
    // shows once its state names the slot.
    QImage& picture = program.toolkit.picture(previewPicture);
    picture = QImage(); // released first: a load that fails leaves no picture
    picture = toolkit::scaleToPictureSize(toolkit::loadPicture(path));
    // The state is set only after the image is replaced, so the control never names the slot while
    // it still holds the previous picture.
    program.toolkit.setState(Control::PictureView, previewPicture);
}

QString choosePictureFile(Program& program, const QString& proposedName) {
    toolkit::FileDialogRequest request;
    request.kind = toolkit::FileDialogRequest::Kind::Open;
    request.title = QStringLiteral("Bild laden");
    // The dialog offers only .png files.
    request.filter = QStringLiteral("Pünngs (*.png)|*.png");
    request.folder = QDir::homePath();
    request.fileName = proposedName;
    return program.toolkit.dialogs().chooseFile(request);
}

void browseForPicture(Program& program) {
    // The proposed place is "C:\autoexec.bat"; here there is no drive C:, so the home folder.
    const QString path = choosePictureFile(program, QStringLiteral("autoexec.bat"));
    // An empty path from the dialog still clears the field, but nothing is previewed for it.
    program.toolkit.setText(Control::ImagePathField, toolkit::fromQString(path));
    if (!path.isEmpty()) {
        showPictureFile(program, path);
    }
}

void previewSelectedRow(Program& program) {
    // A negative list state means no row: no status is shown and the preview stays as it was.
    if (program.toolkit.state(Control::RecordList) < 0) {
        return;
    }
    showStatus(program, "Bild wird geladen...");
    if (const CapRecord* record = recordOfSelectedRow(program)) {
        showPictureFile(program, toolkit::toQString(record->imagePath()));
    }
    // This status also follows a row without a record, so it says loaded even when nothing was
    // shown.
    showStatus(program, "Bild geladen.\r\nBereit.");
}

} // namespace dovra
