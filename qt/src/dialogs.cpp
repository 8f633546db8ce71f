// The Qt provider of message boxes and the open-file dialog.
#include "dialogs.h"

#include "platform/encoding.h"
#include "platform/files.h"
#include "qtadapter/adapter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>
#include <map>

namespace qtadapter {
namespace {

namespace pi = platform::interaction;

QWidget* ownerWidget(platform::window::Hwnd owner) {
    Window* window = Window::find(owner);
    return window ? window->widget() : nullptr;
}

// A control character of a box's text or caption (a name may hold one) is
// shown as the replacement character instead of acting; `keep` is the one
// that stays (the line feed of a text).
QString visible(QString text, QChar keep = QChar()) {
    for (QChar& c : text) {
        char16_t u = c.unicode();
        if ((u < 0x20 || (u >= 0x7F && u <= 0x9F)) && c != keep)
            c = QChar(0xFFFD);
    }
    return text;
}

// The programs join the lines of a text with CR (the library with LF); Qt
// breaks lines at LF only.
QString withLineFeeds(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return visible(text, QLatin1Char('\n'));
}

QMessageBox::Icon iconOf(uint32_t style) {
    switch (style & 0xF0) {
    case pi::MB_ICONHAND:
        return QMessageBox::Critical;
    case pi::MB_ICONQUESTION:
        return QMessageBox::Question;
    case pi::MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case pi::MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

struct Button {
    const char* text;
    QMessageBox::ButtonRole role;
    int answer;
};
const Button ACEPTAR{"Aceptar", QMessageBox::AcceptRole, pi::IDOK};
const Button CANCELAR{"Cancelar", QMessageBox::RejectRole, pi::IDCANCEL};
const Button SI{"Sí", QMessageBox::YesRole, pi::IDYES};
const Button NO{"No", QMessageBox::NoRole, pi::IDNO};

// The buttons of a style, in order; the last one is what Escape or the
// close box answers.
std::vector<Button> buttonsOf(uint32_t style) {
    switch (style & 0x0F) {
    case pi::MB_OKCANCEL:
        return {ACEPTAR, CANCELAR};
    case pi::MB_YESNO:
        return {SI, NO};
    case pi::MB_YESNOCANCEL:
        return {SI, NO, CANCELAR};
    default:
        return {ACEPTAR};
    }
}

// "Ficheros de iconos|*.ico|Todos|*.*" as Qt writes it: "Ficheros de iconos
// (*.ico);;Todos (*.*)". A description that already ends with its patterns
// in parentheses is kept as it is.
QString qtFilter(std::string_view filter) {
    QStringList parts = fromMachine(filter).split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString description = parts[i].trimmed();
        QString suffix = QLatin1Char('(') + patterns + QLatin1Char(')');
        result << (description.endsWith(suffix) ? description
                                                : description + QLatin1Char(' ') + suffix);
    }
    return result.join(QLatin1String(";;"));
}

class QtProvider : public pi::Provider {
public:
    int messageBox(platform::window::Hwnd owner, std::string_view text, std::string_view caption,
                   uint32_t style) override {
        // An owner not shown yet (a program's start, before its main window)
        // would place the box over where that window is not: the box is
        // then the application's, centred on the screen.
        QWidget* parent = ownerWidget(owner);
        if (parent && !parent->isVisible())
            parent = nullptr;
        QMessageBox box(parent);
        box.setWindowTitle(visible(fromMachine(caption)));
        box.setTextFormat(Qt::PlainText);
        box.setText(withLineFeeds(fromMachine(text)));
        box.setIcon(iconOf(style));
        std::map<QAbstractButton*, int> answers;
        QPushButton* last = nullptr;
        for (const Button& b : buttonsOf(style)) {
            last = box.addButton(QString::fromUtf8(b.text), b.role);
            answers[last] = b.answer;
            if (answers.size() == 1)
                box.setDefaultButton(last);
        }
        box.setEscapeButton(last);
        // Modal to its owner, as the system's boxes are; with no owner, to
        // the whole application.
        if (parent)
            box.setWindowModality(Qt::WindowModal);
        box.exec();
        auto it = answers.find(box.clickedButton());
        return it == answers.end() ? answers[last] : it->second;
    }

    std::optional<std::string> openFile(const pi::OpenFileRequest& request) override {
        // Qt takes the directory and the offered name as one path.
        std::filesystem::path start;
        if (!request.initialDirectory.empty())
            if (auto host = platform::files::toHost(request.initialDirectory))
                start = *host;
        if (!request.fileName.empty())
            start /= platform::encoding::toUtf8(request.fileName);
        QString chosen = QFileDialog::getOpenFileName(
            ownerWidget(request.owner), fromMachine(request.title),
            QString::fromStdString(start.string()), qtFilter(request.filter));
        if (chosen.isEmpty())
            return std::nullopt;
        return platform::files::toWindows(chosen.toStdString());
    }
};

} // namespace

QString fromMachine(std::string_view cp1252) {
    return QString::fromStdString(platform::encoding::toUtf8(cp1252));
}

std::string toMachine(const QString& text) {
    return platform::encoding::fromUtf8(text.toStdString());
}

pi::Provider* qtProvider() {
    static QtProvider* provider = new QtProvider;
    return provider;
}

} // namespace qtadapter
