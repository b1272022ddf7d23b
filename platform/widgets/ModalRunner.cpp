/*
 * Every dialog and box is shown through Exec. While a dialog's own event loop runs, Exec keeps it
 * in open_, so CancelAll can reject the boxes that are up, innermost first. Once cancelled_ is
 * set, each later Exec returns Rejected without showing anything. Open and save share
 * RunFileDialog, which splits the ";;" filter list, picks the starting filter and, when saving,
 * keeps the default suffix in step with the chosen filter. Message, Question and InputQuery build
 * their boxes, fit them on screen and read the answer.
 */
#include "ModalRunner.h"

#include "WindowFit.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <algorithm>

namespace orvane {

namespace {

// "Images (*.png);;All (*)" gives two entries, and filter indices count from 0 in this order.
QStringList Filters(const std::string& filter) { return QString::fromStdString(filter).split(QStringLiteral(";;")); }

} // namespace

int ExecModalRunner::Exec(QDialog& dialog) {
    // Callers see a cancel, just as if the user had closed the box.
    if (cancelled_) return QDialog::Rejected;
    // A QPointer turns null if its dialog is destroyed, and CancelAll skips null entries.
    open_.emplace_back(&dialog);
    const int result = dialog.exec();
    // Nested exec calls return in reverse order of entry, so the last entry is always this dialog.
    open_.pop_back();
    return result;
}

void ExecModalRunner::CancelAll() {
    cancelled_ = true;
    // Innermost first: each box's loop ends as control comes back to it.
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
        if (*it) (*it)->reject();
}

// One dialog for every open and save: it starts in `start` (a folder, or a
// folder and a proposed name) with filter `filterIndex` and reports the
// filter chosen.
std::string ExecModalRunner::RunFileDialog(QWidget* parent, const std::string& filter, const std::string& start,
                                           int& filterIndex, bool save) {
    const QStringList filters = Filters(filter);
    QFileDialog dialog(parent, QString(), QString::fromStdString(start), QString::fromStdString(filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // An index of -1, or 5 with only two filters, falls back to filter 0.
    const int shown = filterIndex >= 0 && filterIndex < filters.size() ? filterIndex : 0;
    dialog.selectNameFilter(filters.value(shown));
    FitOnScreen(&dialog);
    if (save) {
        // The default suffix is added before the dialog asks about
        // overwriting, so it asks about the file that will be written.
        auto suffixFor = [&](const QString& selected) {
            dialog.setDefaultSuffix(QString::fromStdString(
                FilterExtension(filter, std::max<int>(0, static_cast<int>(filters.indexOf(selected))))));
        };
        // Sets the suffix for the filter shown at the start, because filterSelected fires only
        // when the user changes the filter.
        suffixFor(filters.value(shown));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, suffixFor);
    }
    // An accepted dialog with no file selected counts as a cancel and returns an empty path,
    // leaving filterIndex unchanged.
    if (Exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // indexOf gives -1 for a filter that is not in the list, and this clamps it to 0.
    filterIndex = std::max<int>(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
    return dialog.selectedFiles().front().toStdString();
}

std::string ExecModalRunner::OpenFile(QWidget* parent, const std::string& filter, const std::string& folder,
                                      int& filterIndex) {
    return RunFileDialog(parent, filter, folder, filterIndex, false);
}

std::string ExecModalRunner::SaveFile(QWidget* parent, const std::string& filter, const std::string& folder,
                                      int& filterIndex) {
    return RunFileDialog(parent, filter, folder, filterIndex, true);
}

int ExecModalRunner::Run(QDialog& dialog) { return Exec(dialog); }

void ExecModalRunner::Message(QWidget* parent, const std::string& text) {
    QMessageBox box(QMessageBox::Information, QString(), QString(), QMessageBox::Ok, parent);
    SetMessage(box, QStringLiteral("Orvane"), QString::fromStdString(text));
    FitOnScreen(&box);
    Exec(box);
}

bool ExecModalRunner::Question(QWidget* parent, const std::string& text, const std::string& yes,
                               const std::string& no) {
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::NoButton, parent);
    SetMessage(box, QStringLiteral("Orvane"), QString::fromStdString(text));
    QPushButton* yesButton = box.addButton(QString::fromStdString(yes), QMessageBox::AcceptRole);
    QPushButton* noButton = box.addButton(QString::fromStdString(no), QMessageBox::RejectRole);
    // With No as both the default and the escape button, Enter and Escape each answer no.
    box.setDefaultButton(noButton);
    box.setEscapeButton(noButton);
    FitOnScreen(&box);
    Exec(box);
    // After CancelAll the answer is no, whatever button the box reports.
    return !cancelled_ && box.clickedButton() == yesButton;
}

bool ExecModalRunner::InputQuery(QWidget* parent, const std::string& caption, const std::string& prompt,
                                 std::string& value) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(QString::fromStdString(caption));
    dialog.setLabelText(QString::fromStdString(prompt));
    dialog.setTextValue(QString::fromStdString(value));
    // The dialog's layout sets its own minimum size; its edit line carries
    // the title's width instead.
    if (auto* edit = dialog.findChild<QLineEdit*>()) CarryTitleBarWidth(edit);
    FitOnScreen(&dialog);
    // On a cancel, value keeps what the caller passed in.
    if (Exec(dialog) != QDialog::Accepted) return false;
    value = dialog.textValue().toStdString();
    return true;
}

} // namespace orvane
