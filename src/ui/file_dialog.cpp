/*
 * Runs a modal file dialog set up from the caller's fields and returns the first selected path.
 */
#include "ui/file_dialog.h"

#include <QFileDialog>

QString RunFileDialog(QWidget* parent, const TFileDialog& d)
{
    QFileDialog dialog(parent, d.Caption, d.Folder, d.Filter);
    dialog.setAcceptMode(d.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets a save name a file that does not exist yet; ExistingFile accepts only one that
    // does.
    dialog.setFileMode(d.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(d.Suffix);
    if (!d.NewName.isEmpty()) dialog.selectFile(d.NewName);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}
