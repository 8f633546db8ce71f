// The machine's own file dialog.
#include "qtadapter/file_dialog.h"

#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "qtadapter/adapter.h"
#include "qtadapter/text.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

namespace qtadapter {
namespace {

namespace pf = platform::files;
namespace pi = platform::interaction;
namespace enc = platform::encoding;

// ---- Windows paths of the machine, as the dialog walks them

struct WinPath {
    char drive = 0; // upper case
    // The components below the drive's root; empty means the root itself.
    std::vector<std::string> parts;

    // Drive C with the parts "castamar" and "demo.cpi" gives "C:\castamar\demo.cpi". Without parts
    // the result is "C:\", so a root keeps its backslash and a folder has none at its end.
    std::string text() const {
        std::string result{drive, ':', '\\'};
        for (size_t i = 0; i < parts.size(); ++i)
            result += (i ? "\\" : "") + parts[i];
        return result;
    }
    // The parent of a root is the root itself, so walking up needs no test.
    WinPath parent() const {
        WinPath up = *this;
        if (!up.parts.empty())
            up.parts.pop_back();
        return up;
    }
    // The name is appended as it is, neither split nor checked, so a pattern can stand in its
    // place: fillFiles() builds "C:\castamar\*.cpi" this way.
    WinPath child(const std::string& name) const {
        WinPath down = *this;
        down.parts.push_back(name);
        return down;
    }
};

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool startsWithDrive(std::string_view text) {
    // The cast matters for accented Windows-1252 letters: as negative chars they would be outside
    // the range that isalpha accepts.
    return text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
}

// `typed` taken from the folder `base`: a path with a drive, one from the
// drive's root ("\x"), or one relative to the folder; "." and ".." are
// resolved and never leave the drive's root. A drive named without a path
// ("d:") is that drive's root when it is another drive, the folder itself
// when it is the folder's.
WinPath resolve(std::string_view typed, const WinPath& base) {
    WinPath result;
    if (startsWithDrive(typed)) {
        result.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(typed[0])));
        typed.remove_prefix(2);
        // From the base C:\a\b, "c:x" gives C:\a\b\x and "c:" gives C:\a\b, while "c:\x" gives
        // C:\x and "d:x" gives D:\x.
        if (result.drive == base.drive && (typed.empty() || !isSeparator(typed[0])))
            result.parts = base.parts;
    } else {
        result.drive = base.drive;
        // Without a drive, from the base C:\a\b: "x" gives C:\a\b\x, "\x" gives C:\x and "..\x"
        // gives C:\a\x.
        if (typed.empty() || !isSeparator(typed[0]))
            result.parts = base.parts;
    }
    size_t start = 0;
    // The comparison includes the end, so the piece after the last separator is handled too; then
    // start is one past the end and the loop stops. Doubled or final separators give empty pieces,
    // which are skipped below.
    while (start <= typed.size()) {
        size_t end = start;
        while (end < typed.size() && !isSeparator(typed[end]))
            ++end;
        std::string part(typed.substr(start, end - start));
        if (part == "..") {
            // At the root there is nothing to remove, so a surplus ".." has no effect.
            if (!result.parts.empty())
                result.parts.pop_back();
        } else if (!part.empty() && part != ".") {
            result.parts.push_back(part);
        }
        start = end + 1;
    }
    return result;
}

std::optional<WinPath> parsePath(std::string_view windowsPath) {
    if (!startsWithDrive(windowsPath))
        return std::nullopt;
    // The empty base has drive 0, which equals no letter, so nothing is inherited: "c:x" is read
    // as C:\x.
    return resolve(windowsPath, WinPath{});
}

// A path without attributes is neither a folder nor a file, so callers cannot take "not a folder"
// to mean that a file is there.
bool isFolder(const WinPath& path) {
    auto attributes = pf::attributes(path.text());
    return attributes && (*attributes & pf::ATTR_DIRECTORY);
}

bool isFile(const WinPath& path) {
    auto attributes = pf::attributes(path.text());
    return attributes && !(*attributes & pf::ATTR_DIRECTORY);
}

// The names as the folders hold them: the machine matches a path without
// regard to case, the answer shows each existing component as it is stored.
WinPath withStoredCase(WinPath path) {
    // Holds the components already found, in their stored form; each next one is looked for below
    // it.
    WinPath done{path.drive, {}};
    for (std::string& part : path.parts) {
        auto found = pf::findFiles(done.child(part).text());
        // The exact spelling is tried first, so that where names differ in case alone the one that
        // was asked for wins.
        auto same = std::find(found.begin(), found.end(), part);
        if (same == found.end())
            same = std::find_if(found.begin(), found.end(),
                                [&](const std::string& f) { return enc::equalNoCase(f, part); });
        if (same == found.end())
            break; // the rest does not exist yet
        // `part` refers into `path`, so this corrects the result itself. With a stored folder
        // "castamar", "C:\CASTAMAR\New\x" becomes "C:\castamar\New\x" when "New" is not there: the
        // rest stays as typed.
        part = *same;
        done.parts.push_back(part);
    }
    return path;
}

bool hasWildcards(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

// Characters that no name of a file or folder may hold.
bool validName(const std::string& part) {
    // The separators are not in the list because resolve() has already split the path at them.
    return part.find_first_of("<>|\":*?") == std::string::npos;
}

std::string trimmed(std::string_view text) {
    std::string result(enc::trimBlanks(text));
    // One surrounding pair of quotes is taken off, as in a pasted path; the length test keeps a
    // lone quote from counting as both ends.
    if (result.size() >= 2 && result.front() == '"' && result.back() == '"')
        result = result.substr(1, result.size() - 2);
    return result;
}

// Empty entries are dropped: "*.txt; *.doc;" gives "*.txt" and "*.doc", and a text of blanks and
// semicolons gives no pattern at all.
std::vector<std::string> splitPatterns(std::string_view text) {
    std::vector<std::string> patterns;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string pattern(enc::trimBlanks(text.substr(start, end - start)));
        if (!pattern.empty())
            patterns.push_back(pattern);
        start = end + 1;
    }
    return patterns;
}

std::string joinPatterns(const std::vector<std::string>& patterns) {
    std::string text;
    for (const std::string& p : patterns)
        text += (text.empty() ? "" : ";") + p;
    return text;
}

bool lessNoCase(const std::string& a, const std::string& b) {
    std::string fa = enc::fold(a), fb = enc::fold(b);
    // Names that fold alike are ordered by their bytes. So two different names do not count as
    // equal, and identical ones end up side by side, which the std::unique of fillFiles() needs.
    return fa != fb ? fa < fb : a < b;
}

// ---- pictures of the lists, drawn here at 16 x 16

enum class Picture { OpenFolder, ClosedFolder, FixedDrive, CdRom, NetworkDrive, RemovableDrive };

QIcon picture(Picture which) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    const QColor yellow(0xFF, 0xFF, 0x80), darkYellow(0x80, 0x80, 0x00);
    const QColor grey(0xC0, 0xC0, 0xC0), darkGrey(0x80, 0x80, 0x80);
    switch (which) {
    case Picture::ClosedFolder:
        p.setBrush(yellow);
        p.drawPolygon(QPolygon({{1, 4}, {2, 3}, {6, 3}, {7, 4}, {14, 4}, {14, 13}, {1, 13}}));
        p.drawLine(2, 5, 13, 5);
        break;
    case Picture::OpenFolder:
        p.setBrush(darkYellow);
        p.drawPolygon(QPolygon({{1, 4}, {2, 3}, {6, 3}, {7, 4}, {13, 4}, {13, 13}, {1, 13}}));
        // The bright front is painted over the darker back, so the order of the two polygons is
        // what makes the folder look open.
        p.setBrush(yellow);
        p.drawPolygon(QPolygon({{1, 13}, {4, 7}, {15, 7}, {13, 13}}));
        break;
    case Picture::FixedDrive:
    case Picture::RemovableDrive:
        p.setBrush(grey);
        p.drawRect(1, 6, 13, 6);
        p.setPen(Qt::green);
        p.drawPoint(11, 10);
        // Both kinds of drive share the body and the green light; the removable one gets a black
        // slot as well.
        if (which == Picture::RemovableDrive) {
            p.setPen(Qt::black);
            p.drawLine(3, 8, 9, 8);
        }
        break;
    case Picture::CdRom:
        p.setBrush(grey);
        p.drawRect(1, 9, 13, 4);
        // The disc comes after the tray, so that it covers the tray's upper edge.
        p.setBrush(Qt::white);
        p.drawEllipse(QPoint(8, 6), 5, 3);
        p.setBrush(darkGrey);
        p.drawEllipse(QPoint(8, 6), 1, 1);
        break;
    case Picture::NetworkDrive:
        p.setBrush(grey);
        p.drawRect(1, 3, 13, 6);
        p.drawLine(7, 10, 7, 14);
        p.drawLine(2, 14, 13, 14);
        break;
    }
    return QIcon(pixmap);
}

Picture drivePicture(char letter) {
    switch (pf::driveType(letter)) {
    case pf::DriveType::CdRom:
        return Picture::CdRom;
    case pf::DriveType::Remote:
        return Picture::NetworkDrive;
    case pf::DriveType::Removable:
        return Picture::RemovableDrive;
    // A fixed disk, and any type without a picture of its own.
    default:
        return Picture::FixedDrive;
    }
}

// The folder list shows the way down to the folder as a tree: each item
// indented by its depth, kept in the item.
constexpr int DEPTH_ROLE = Qt::UserRole;
// The item's full Windows path, which folderActivated() opens; the item's text holds one component
// alone.
constexpr int PATH_ROLE = Qt::UserRole + 1;
constexpr int INDENT = 8; // pixels per level

class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem moved = option;
        // Just the left edge moves, so the row gets narrower: an item at depth 3 starts 24 pixels
        // in and still ends at the list's right edge.
        moved.rect.adjust(index.data(DEPTH_ROLE).toInt() * INDENT, 0, 0, 0);
        QStyledItemDelegate::paint(painter, moved, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The indent is added to the width as well, so that the list knows how far a deep item
        // really reaches.
        return size + QSize(index.data(DEPTH_ROLE).toInt() * INDENT, 0);
    }
};

// Whether a drive leads into the machine's own folder: not the host's root
// (z:), nor a link to a host folder outside the machine.
bool machineDrive(char letter) {
    // A drive that has no host path counts as not belonging to the machine.
    auto host = pf::toHost(std::string{letter, ':', '\\'});
    return host && platform::machine::contains(*host);
}

// Where the dialog stands when the caller names no folder, and what a folder
// named without a drive is taken from: the current directory while it lies
// on a drive of the machine, else the folder the program is installed in,
// else C:\. A program started from the host has the host's current
// directory, and a test program lives on the host: the host's drive opens
// only when the caller or the user names it.
WinPath homeFolder() {
    if (auto here = parsePath(pf::currentDirectory()); here && machineDrive(here->drive))
        return *here;
    if (auto own = parsePath(platform::process::ownPath())) {
        WinPath installed = own->parent();
        // A path without parts names a drive and no program, so it gives no installation folder.
        if (!own->parts.empty() && machineDrive(installed.drive) && isFolder(installed))
            return installed;
    }
    // Returned without a look at whether it exists; the constructor tests each candidate before
    // opening it.
    return WinPath{'C', {}};
}

// The folder the dialog opens at: the folder part of the offered file name,
// the initial directory, the home folder, and then the root of each drive of
// the machine, the first that exists.
std::vector<WinPath> startCandidates(const pi::OpenFileRequest& request) {
    std::vector<WinPath> candidates;
    const WinPath home = homeFolder();
    // A relative initial directory is taken from the home folder.
    WinPath initial =
        request.initialDirectory.empty() ? home : resolve(request.initialDirectory, home);
    std::string name = trimmed(request.fileName);
    size_t cut = name.find_last_of("\\/:");
    // The separator or colon stays with the folder part: "docs\a.txt" gives "docs\", taken from
    // the initial directory, and "d:\a.txt" gives "d:\". A bare name adds no candidate.
    if (cut != std::string::npos)
        candidates.push_back(resolve(name.substr(0, cut + 1), initial));
    // Folders that are missing or listed twice do no harm, since the constructor stops at the
    // first one that opens.
    candidates.push_back(initial);
    candidates.push_back(home);
    for (char letter : pf::drives())
        if (machineDrive(letter))
            candidates.push_back(WinPath{letter, {}});
    return candidates;
}

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

std::optional<std::string> chooseFile(const pi::OpenFileRequest& request, QWidget* parent) {
    FileDialog dialog(request, parent);
    // No folder could be opened, so folder_ is empty; accept() reads a path out of it and must not
    // run in that state.
    if (!dialog.usable())
        return std::nullopt;
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosen();
}

FileDialog::FileDialog(const pi::OpenFileRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setObjectName(QStringLiteral("FileDialog"));
    const bool save = request.kind == pi::FileDialogKind::Save;
    QString title = fromMachine(request.title);
    if (title.isEmpty())
        title = utf8(save ? "Guardar como" : "Abrir");
    setWindowTitle(title);
    // A fixed dialog border: a title and the close box, nothing else.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    if (parent)
        setWindowModality(Qt::WindowModal);
    // The window flags have to be set by now, because the Window made next takes its handle from
    // the native window. The steps after it fill the widgets that build() creates.
    build();
    // Its own boxes are modal to it: it is a window of the machine.
    window_ = new Window(this);

    // The types come first, since openFolder() lists files by the patterns_ set there; the drives
    // come before the folder, since openFolder() selects its drive among them.
    fillTypes();
    fillDrives();
    for (const WinPath& candidate : startCandidates(request)) {
        // The first candidate that opens ends the search; when none does, folder_ stays empty and
        // usable() is false.
        if (isFolder(candidate) && openFolder(candidate.text()))
            break;
    }
    std::string name = trimmed(request.fileName);
    size_t cut = name.find_last_of("\\/:");
    if (cut != std::string::npos)
        name = name.substr(cut + 1);
    // An offered "C:\castamar\demo.cpi" shows as "demo.cpi", its folder having been used above.
    // Without a name the box shows the patterns of the first type, such as "*.cpi".
    name_->setText(fromMachine(name.empty() ? joinPatterns(patterns_) : name));
    name_->selectAll();
    name_->setFocus();
    // Comes last, when the texts and the contents that decide the size are in place.
    setFixedSize(sizeHint());
}

void FileDialog::build() {
    const bool save = request_.kind == pi::FileDialogKind::Save;
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);

    auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(utf8(text), this);
        // The buddy is the widget that gets the focus when the user presses the label's access
        // key.
        l->setBuddy(buddy);
        return l;
    };
    const QFontMetrics metrics(font());
    // Both columns as wide as each other, and as their widest label.
    const int column = std::max(metrics.averageCharWidth() * 24,
                                metrics.horizontalAdvance(utf8("Guardar archivo como tipo:")) + 8);

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("fileName"));
    name_->setAccessibleName(QStringLiteral("Nombre de archivo"));
    name_->setFixedWidth(column);
    files_ = new QListWidget(this);
    files_->setObjectName(QStringLiteral("fileList"));
    files_->setAccessibleName(QStringLiteral("Archivos"));
    files_->setFixedWidth(column);

    path_ = new QLabel(this);
    path_->setObjectName(QStringLiteral("folderPath"));
    // openFolder() shortens the shown path to this width, so it has to be fixed before the first
    // folder is opened.
    path_->setFixedWidth(column);
    folders_ = new QListWidget(this);
    folders_->setObjectName(QStringLiteral("folderList"));
    folders_->setAccessibleName(QStringLiteral("Carpetas"));
    // A view does not take ownership of its delegate; making the list its parent gets it deleted
    // with the list.
    folders_->setItemDelegate(new IndentDelegate(folders_));
    folders_->setFixedWidth(column);

    types_ = new QComboBox(this);
    types_->setObjectName(QStringLiteral("fileTypes"));
    types_->setAccessibleName(
        utf8(save ? "Guardar archivo como tipo" : "Mostrar archivos de tipo"));
    types_->setFixedWidth(column);
    types_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    drives_ = new QComboBox(this);
    drives_->setObjectName(QStringLiteral("drives"));
    drives_->setAccessibleName(QStringLiteral("Unidades"));
    drives_->setFixedWidth(column);

    ok_ = new QPushButton(utf8("Aceptar"), this);
    ok_->setObjectName(QStringLiteral("okButton"));
    // Enter in the name box presses this button, and so reaches accept().
    ok_->setDefault(true);
    cancel_ = new QPushButton(utf8("Cancelar"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));

    // Eight lines of text in the dialog's font, for both lists.
    const int lists = metrics.height() * 8;
    files_->setFixedHeight(lists);
    folders_->setFixedHeight(lists);

    grid->addWidget(label("&Nombre de archivo:", name_), 0, 0);
    grid->addWidget(name_, 1, 0);
    grid->addWidget(files_, 2, 0);
    grid->addWidget(label("&Carpetas:", folders_), 0, 1);
    grid->addWidget(path_, 1, 1);
    grid->addWidget(folders_, 2, 1);
    grid->addItem(new QSpacerItem(0, 6), 3, 0);
    grid->addWidget(
        label(save ? "&Guardar archivo como tipo:" : "&Mostrar archivos de tipo:", types_), 4, 0);
    grid->addWidget(types_, 5, 0);
    grid->addWidget(label("&Unidades:", drives_), 4, 1);
    grid->addWidget(drives_, 5, 1);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    // The buttons take a third column beside all six rows.
    grid->addLayout(buttons, 0, 2, 6, 1);

    // Column by column, as the user reads the dialog.
    setTabOrder(name_, files_);
    setTabOrder(files_, types_);
    setTabOrder(types_, folders_);
    setTabOrder(folders_, drives_);
    setTabOrder(drives_, ok_);
    setTabOrder(ok_, cancel_);

    connect(ok_, &QPushButton::clicked, this, &FileDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &FileDialog::reject);
    connect(files_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // The item is null when the list loses its current item, as on being cleared; the name box
        // then keeps its text.
        if (item)
            name_->setText(item->text());
    });
    connect(files_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        name_->setText(item->text());
        accept();
    });
    connect(folders_, &QListWidget::itemActivated, this, &FileDialog::folderActivated);
    // `activated` comes from the user's choice and not from setCurrentIndex, so openFolder() can
    // set the drive box without setting off driveChosen().
    connect(types_, &QComboBox::activated, this, &FileDialog::selectType);
    connect(drives_, &QComboBox::activated, this, &FileDialog::driveChosen);
    // Enter in a list is the list's: it opens a folder or takes a file,
    // and never reaches the default button as well.
    files_->installEventFilter(this);
    folders_->installEventFilter(this);
}

void FileDialog::fillTypes() {
    std::vector<std::string> parts;
    const std::string& filter = request_.filter;
    size_t start = 0;
    while (start <= filter.size() && !filter.empty()) {
        size_t end = filter.find('|', start);
        if (end == std::string::npos)
            end = filter.size();
        parts.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    if (parts.size() == 1) // patterns alone: they describe themselves
        parts.push_back(parts.front());
    // Description and patterns go in pairs; a last description without its partner is left out.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        auto patterns = splitPatterns(parts[i + 1]);
        // A type without patterns would list nothing, so it gets no entry.
        if (patterns.empty())
            continue;
        types_->addItem(fromMachine(enc::trimBlanks(parts[i])));
        // Added together with the entry of types_, so that both have the same index; selectType()
        // relies on it.
        typePatterns_.push_back(std::move(patterns));
    }
    if (typePatterns_.empty()) {
        types_->addItem(QStringLiteral("Todos los archivos (*.*)"));
        typePatterns_.push_back({"*.*"});
    }
    // The box shows its first entry from the start, so the file list begins with the same type.
    patterns_ = typePatterns_.front();
    // The open list shows whole descriptions that the box cuts.
    int widest = 0;
    for (int i = 0; i < types_->count(); ++i)
        widest = std::max(widest, types_->fontMetrics().horizontalAdvance(types_->itemText(i)));
    types_->view()->setMinimumWidth(widest + 2 * types_->fontMetrics().averageCharWidth());
}

void FileDialog::fillDrives() {
    for (char letter : pf::drives()) {
        char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        // The entry reads "c:", while its data holds the letter as the machine lists it, for
        // driveChosen() to read and openFolder() to search by.
        drives_->addItem(picture(drivePicture(letter)), QString(QChar(lower)) + QLatin1Char(':'),
                         QVariant(static_cast<int>(letter)));
    }
}

bool FileDialog::openFolder(const std::string& windowsPath) {
    auto parsed = parsePath(windowsPath);
    // Nothing has been changed up to here, so after false the dialog still shows the folder it
    // had.
    if (!parsed || !isFolder(*parsed))
        return false;
    WinPath folder = withStoredCase(*parsed);
    // Has to be set before the two lists are filled, since both read the folder from it.
    folder_ = folder.text();
    std::string shown = folder_;
    // The lower-case drive letter is for display; folder_ keeps the upper-case one, with which
    // driveChosen() compares.
    shown[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(shown[0])));
    const QString text = fromMachine(shown);
    // A long path loses its middle, so the drive and the innermost folder stay readable; the tool
    // tip and the accessible name have it whole.
    path_->setText(QFontMetrics(path_->font()).elidedText(text, Qt::ElideMiddle, path_->width()));
    path_->setToolTip(text);
    path_->setAccessibleName(text);
    int index = drives_->findData(QVariant(static_cast<int>(folder.drive)));
    // A folder may lie on a drive that the box does not list; the selection then stays as it was.
    if (index >= 0)
        drives_->setCurrentIndex(index);
    fillFolders();
    fillFiles();
    return true;
}

void FileDialog::fillFolders() {
    folders_->clear();
    // Read without a test because folder_ comes from WinPath::text(), which starts with a drive;
    // openFolder() sets it before the call.
    WinPath folder = *parsePath(folder_);
    WinPath walked{folder.drive, {}};
    auto add = [this](const QString& text, const WinPath& path, int depth, Picture which) {
        // Giving the list as parent both appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(picture(which), text, folders_);
        item->setData(DEPTH_ROLE, depth);
        item->setData(PATH_ROLE, fromMachine(path.text()));
        return item;
    };
    std::string root = walked.text();
    root[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(root[0])));
    // For C:\castamar\datos the rows are "c:\" at depth 0, "castamar" at 1, "datos" at 2, and the
    // folders inside it at 3. The open ones keep the order of the path; the sorting concerns the
    // last level alone.
    QListWidgetItem* current = add(fromMachine(root), walked, 0, Picture::OpenFolder);
    int depth = 0;
    for (const std::string& part : folder.parts) {
        walked.parts.push_back(part);
        current = add(fromMachine(part), walked, ++depth, Picture::OpenFolder);
    }
    std::vector<std::string> below;
    // The search gives files as well, so each name is tested.
    for (const std::string& name : pf::findFiles(folder.child("*").text()))
        if (isFolder(folder.child(name)))
            below.push_back(name);
    std::sort(below.begin(), below.end(), lessNoCase);
    for (const std::string& name : below)
        add(fromMachine(name), folder.child(name), depth + 1, Picture::ClosedFolder);
    // The folder shown becomes the current row, not one of the folders inside it.
    folders_->setCurrentItem(current);
}

void FileDialog::fillFiles() {
    files_->clear();
    WinPath folder = *parsePath(folder_);
    std::vector<std::string> names;
    // A file can match more than one pattern: with "*.txt;*.*", "a.txt" is found twice. The sort
    // puts the two side by side and unique keeps one.
    for (const std::string& pattern : patterns_)
        for (const std::string& name : pf::findFiles(folder.child(pattern).text()))
            if (isFile(folder.child(name)))
                names.push_back(name);
    std::sort(names.begin(), names.end(), lessNoCase);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // Filled without a current item, so that the name box keeps its text.
    QSignalBlocker quiet(files_);
    for (const std::string& name : names)
        files_->addItem(fromMachine(name));
}

void FileDialog::selectType(int index) {
    if (index < 0 || index >= static_cast<int>(typePatterns_.size()))
        return;
    patterns_ = typePatterns_[index];
    std::string typed = toMachine(name_->text());
    // A file name that the user has typed survives a change of type; an empty box, or one with
    // patterns, takes the new type's patterns.
    if (typed.empty() || hasWildcards(typed))
        name_->setText(fromMachine(joinPatterns(patterns_)));
    fillFiles();
}

void FileDialog::driveChosen(int index) {
    char letter = static_cast<char>(drives_->itemData(index).toInt());
    // Choosing the drive already shown keeps the folder instead of going back to the root. A
    // missing index gives the letter 0 and ends here too.
    if (!letter || (!folder_.empty() && folder_[0] == letter))
        return;
    if (openFolder(WinPath{letter, {}}.text()))
        return;
    box("La unidad " + std::string{static_cast<char>(std::tolower(letter)), ':'} +
            " no est\xE1 disponible.",
        pi::MB_ICONEXCLAMATION | pi::MB_OK);
    // Back to the drive of the folder shown.
    int shown = drives_->findData(QVariant(static_cast<int>(folder_[0])));
    // The user's choice has already changed the box, although the folder stayed where it was.
    if (shown >= 0)
        drives_->setCurrentIndex(shown);
}

void FileDialog::folderActivated(QListWidgetItem* item) {
    if (item)
        openFolder(toMachine(item->data(PATH_ROLE).toString()));
}

int FileDialog::box(const std::string& text, uint32_t style) {
    // With the dialog's own handle as owner, the box is modal to the dialog. Afterwards the name
    // is selected again, so that typing replaces the rejected text.
    int button = pi::messageBox(window_->handle(), text, toMachine(windowTitle()), style);
    name_->setFocus();
    name_->selectAll();
    return button;
}

void FileDialog::accept() {
    std::string typed = trimmed(toMachine(name_->text()));
    // Nothing typed: the dialog stays open without a message.
    if (typed.empty())
        return;
    WinPath here = *parsePath(folder_);
    // Tested before anything else, because validName() further down would reject "*" and "?".
    if (hasWildcards(typed)) {
        // Patterns, perhaps after a folder: the folder is opened and listed
        // by them.
        size_t cut = typed.find_last_of("\\/:");
        // "d:\docs\*.txt;*.doc" is divided into the folder "d:\docs\" and the patterns
        // "*.txt;*.doc".
        std::string patterns = cut == std::string::npos ? typed : typed.substr(cut + 1);
        if (cut != std::string::npos) {
            WinPath folder = resolve(typed.substr(0, cut + 1), here);
            // When the folder is missing or does not open, patterns_ and both lists stay as they
            // were.
            if (!isFolder(folder) || !openFolder(folder.text())) {
                box(folder.text() +
                        "\rNo se encuentra la ruta de acceso.\rCompruebe que la ruta de acceso "
                        "es correcta.",
                    pi::MB_ICONEXCLAMATION | pi::MB_OK);
                return;
            }
        }
        patterns_ = splitPatterns(patterns);
        name_->setText(fromMachine(joinPatterns(patterns_)));
        name_->selectAll();
        // openFolder() has listed the files by the former patterns, so they are listed again by
        // the new ones.
        fillFiles();
        return;
    }
    WinPath path = resolve(typed, here);
    // Tested before the name is judged as a file, so typing ".." or "d:" moves the dialog instead
    // of ending it.
    if (isFolder(path)) {
        openFolder(path.text());
        name_->setText(fromMachine(joinPatterns(patterns_)));
        name_->selectAll();
        return;
    }
    if (path.parts.empty()) { // a drive that is not there
        box("La unidad " + std::string{static_cast<char>(std::tolower(path.drive)), ':'} +
                " no est\xE1 disponible.",
            pi::MB_ICONEXCLAMATION | pi::MB_OK);
        return;
    }
    // A colon outside the drive's place is caught here: "demo:1.txt" has no drive, so the colon is
    // still in its part.
    if (!std::all_of(path.parts.begin(), path.parts.end(), validName)) {
        box(typed + "\rEl nombre de archivo no es v\xE1lido.", pi::MB_ICONEXCLAMATION | pi::MB_OK);
        return;
    }
    // A reference into `path`, so the extension added below becomes part of the answer. With the
    // default "cpi", "demo" turns into "demo.cpi"; "demo.txt" and "demo." hold a dot and stay.
    std::string& last = path.parts.back();
    if (!request_.defaultExtension.empty() && last.find('.') == std::string::npos)
        last += "." + request_.defaultExtension;
    // The dialog closes only when answer() agrees; otherwise it stays open for the user to correct
    // the name.
    if (answer(path.text()))
        QDialog::accept();
}

// Whether the file `windowsPath` is the answer, by the caller's flags and
// the user's answers; then it is kept in chosen_.
bool FileDialog::answer(const std::string& windowsPath) {
    const uint32_t flags = request_.flags;
    // A typed "DEMO.CPI" is answered as "demo.cpi" if the folder holds it so; a new name keeps the
    // user's spelling.
    WinPath path = withStoredCase(*parsePath(windowsPath));
    const std::string text = path.text();
    const bool folderThere = isFolder(path.parent());
    // A file that must exist needs its folder too, so either flag leads here, and the message
    // blames the path before the file.
    if (!folderThere && (flags & (pi::OFN_PATHMUSTEXIST | pi::OFN_FILEMUSTEXIST))) {
        box(text + "\rNo se encuentra la ruta de acceso.\rCompruebe que la ruta de acceso es "
                   "correcta.",
            pi::MB_ICONEXCLAMATION | pi::MB_OK);
        return false;
    }
    const bool there = isFile(path);
    if (!there && (flags & pi::OFN_FILEMUSTEXIST)) {
        box(text + "\rNo se encuentra el archivo.\rCompruebe que el nombre de archivo es correcto.",
            pi::MB_ICONEXCLAMATION | pi::MB_OK);
        return false;
    }
    // The text is split after \xBF because a hexadecimal escape takes in every hex digit that
    // follows, and the "De" of the next word would be two of them.
    if (!there && (flags & pi::OFN_CREATEPROMPT) &&
        box(text + "\rEste archivo no existe.\r\xBF"
                   "Desea crearlo?",
            pi::MB_ICONEXCLAMATION | pi::MB_YESNO) != pi::IDYES)
        return false;
    // Asked only when saving over an existing file; opening one does not touch it.
    if (there && request_.kind == pi::FileDialogKind::Save && (flags & pi::OFN_OVERWRITEPROMPT) &&
        box(text + " ya existe.\r\xBF"
                   "Desea reemplazarlo?",
            pi::MB_ICONEXCLAMATION | pi::MB_YESNO) != pi::IDYES)
        return false;
    // Set once each check and question has passed, so a refused name does not replace an earlier
    // value.
    chosen_ = text;
    // The process moves to the chosen file's folder, so a later dialog without a folder of its own
    // starts there if the drive is the machine's.
    if (!(flags & pi::OFN_NOCHANGEDIR) && folderThere)
        pf::setCurrentDirectory(path.parent().text());
    return true;
}

bool FileDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Qt tells the main Enter key (Key_Return) from the one on the keypad (Key_Enter); both count.
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    if (watched == folders_) {
        // There may be no current item, which folderActivated() tests for. Returning true keeps
        // the key from the dialog's default button.
        folderActivated(folders_->currentItem());
        return true;
    }
    if (watched == files_) {
        // The box may have been edited since the file was selected, so the name is copied again.
        // Without a current item, accept() works with the text that is there.
        if (auto* item = files_->currentItem())
            name_->setText(item->text());
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qtadapter
