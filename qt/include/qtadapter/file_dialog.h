// The machine's own file dialog: the classic "Abrir" and "Guardar como" over
// the machine's drives, in Spanish. A file-name box over the list of the
// folder's files, the folder's path over the list of its folders, the file
// types the caller offers and the machine's drives; it answers the chosen
// file's full Windows path ("C:\castamar\demo.cpi").
//
// Every program with windows reaches it through the platform's
// interaction::openFile, which the Qt provider answers with chooseFile. The
// boxes that the dialog itself shows (a file that is not there, a file to be
// replaced) go through interaction::messageBox, so that a scripted provider
// can answer them in tests.
#pragma once

#include "platform/interaction.h"

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace qtadapter {

class Window;

// Shows the dialog modal to `parent` (none: to the application) and gives the
// chosen file's full Windows path; none when the user cancels, and when no
// dialog can be shown (the machine has no drive that can be read).
std::optional<std::string> chooseFile(const platform::interaction::OpenFileRequest& request,
                                      QWidget* parent = nullptr);

class FileDialog : public QDialog {
    Q_OBJECT
public:
    explicit FileDialog(const platform::interaction::OpenFileRequest& request,
                        QWidget* parent = nullptr);

    // Whether a folder could be opened: false when no drive of the machine
    // can be read, and the dialog is not to be shown.
    bool usable() const { return !folder_.empty(); }
    // The folder shown ("C:\castamar"), and after Aceptar the chosen file.
    const std::string& folder() const { return folder_; }
    const std::string& chosen() const { return chosen_; }

    // Aceptar, or Enter: what the file-name box holds is a file to answer, a
    // folder or drive to open, or patterns to list the folder by.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void fillDrives();
    void fillTypes();
    // Opens a folder that exists (a Windows path with a drive); false when
    // it cannot be listed.
    bool openFolder(const std::string& windowsPath);
    void fillFolders();
    void fillFiles();
    void selectType(int index);
    void driveChosen(int index);
    void folderActivated(QListWidgetItem* item);
    bool answer(const std::string& path);
    int box(const std::string& text, uint32_t style);

    platform::interaction::OpenFileRequest request_;
    std::vector<std::vector<std::string>> typePatterns_; // per entry of the types list
    std::vector<std::string> patterns_;                  // what the file list shows
    std::string folder_;
    std::string chosen_;
    Window* window_ = nullptr;

    QLineEdit* name_ = nullptr;
    QListWidget* files_ = nullptr;
    QLabel* path_ = nullptr;
    QListWidget* folders_ = nullptr;
    QComboBox* types_ = nullptr;
    QComboBox* drives_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace qtadapter
