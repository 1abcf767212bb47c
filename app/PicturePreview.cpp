#include "PicturePreview.h"

#include "ListCommands.h"
#include "Program.h"
#include "ProgramStatus.h"
#include "picture/PictureFile.h"
#include "ui/toolkit/Text.h"

#include <QDir>

namespace dovra {

void showPictureFile(Program& program, const QString& path) {
    QImage& picture = program.toolkit.picture(previewPicture);
    picture = QImage(); // released first: a load that fails leaves no picture
    picture = program.pictureLoader.load(path, program.toolkit.events().turn());
    program.toolkit.setState(Control::PictureView, previewPicture);
}

std::optional<QString> choosePictureFile(Program& program, const QString& proposedName) {
    toolkit::FileDialogRequest request;
    request.kind = toolkit::FileDialogRequest::Kind::Open;
    request.title = QStringLiteral("Bild laden");
    request.filter = QStringLiteral("Pünngs (*.png)|*.png");
    request.folder = QDir::homePath();
    request.fileName = proposedName;
    QString path = program.toolkit.dialogs().chooseFile(request);
    if (path.contains(QLatin1Char(';')) || !toolkit::isWindows1252(path)) {
        enterNoticeMode(program, "Der Dateiname enthält Zeichen, die in der Sammlung nicht "
                                 "gespeichert werden können.");
        return std::nullopt;
    }
    return path;
}

void browseForPicture(Program& program) {
    // The proposed place is "C:\autoexec.bat"; here there is no drive C:, so the home folder.
    const std::optional<QString> path = choosePictureFile(program, QStringLiteral("autoexec.bat"));
    if (!path) {
        return;
    }
    program.toolkit.setText(Control::ImagePathField, toolkit::fromQString(*path));
    if (!path->isEmpty()) {
        showPictureFile(program, *path);
    }
}

void previewSelectedRow(Program& program) {
    if (program.toolkit.state(Control::RecordList) < 0) {
        return;
    }
    showStatus(program, "Bild wird geladen...");
    if (const CapRecord* record = recordOfSelectedRow(program)) {
        showPictureFile(program, toolkit::toQString(record->imagePath()));
    }
    showStatus(program, "Bild geladen.\r\nBereit.");
}

} // namespace dovra
