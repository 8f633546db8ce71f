// The Qt provider of message boxes and the open-file dialog.
#include "dialogs.h"

#include "qtadapter/adapter.h"
#include "qtadapter/file_dialog.h"
#include "qtadapter/text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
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

// An owner not shown yet (a program's start, before its main window) would
// place the window over where that window is not: it is then the
// application's, centred on the screen.
QWidget* visibleOwner(platform::window::Hwnd owner) {
    QWidget* parent = ownerWidget(owner);
    return parent && parent->isVisible() ? parent : nullptr;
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
const Button SI{"&Sí", QMessageBox::YesRole, pi::IDYES};
const Button NO{"&No", QMessageBox::NoRole, pi::IDNO};

// The buttons of a style, in order; the first is the default.
std::vector<Button> buttonsShown(uint32_t style) {
    switch (pi::buttonsOf(style)) {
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

// A message box that may refuse Escape and its close box. Its title bar has
// the title and the close box, which a box of Sí and No has not.
class ClassicBox : public QMessageBox {
public:
    ClassicBox(QWidget* parent, bool escapable) : QMessageBox(parent), escapable_(escapable) {
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::MSWindowsFixedSizeDialogHint;
        if (escapable)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        setWindowFlags(flags);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!escapable_ && event->matches(QKeySequence::Cancel))
            return;
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (!escapable_) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    bool escapable_;
};

class QtProvider : public pi::Provider {
public:
    int messageBox(platform::window::Hwnd owner, std::string_view text, std::string_view caption,
                   uint32_t style) override {
        QWidget* parent = visibleOwner(owner);
        // Escape and the close box answer as the system's boxes do; a box of
        // Sí and No has neither.
        const bool escapable = pi::userCanCancel(style);
        const int escape = pi::cancelAnswer(style);
        ClassicBox box(parent, escapable);
        box.setWindowTitle(visible(fromMachine(caption)));
        box.setTextFormat(Qt::PlainText);
        box.setText(withLineFeeds(fromMachine(text)));
        box.setIcon(iconOf(style));
        std::map<QAbstractButton*, int> answers;
        for (const Button& b : buttonsShown(style)) {
            QPushButton* button = box.addButton(QString::fromUtf8(b.text), b.role);
            answers[button] = b.answer;
            if (answers.size() == 1)
                box.setDefaultButton(button);
            if (escapable && escape == b.answer)
                box.setEscapeButton(button);
        }
        // Modal to its owner, as the system's boxes are; with no owner, to
        // the whole application.
        if (parent)
            box.setWindowModality(Qt::WindowModal);
        box.exec();
        auto it = answers.find(box.clickedButton());
        if (it != answers.end())
            return it->second;
        // Ended without a button by the program itself (the user cannot end
        // a box of Sí and No so): the answer that changes nothing.
        return escape;
    }

    std::optional<std::string> openFile(const pi::OpenFileRequest& request) override {
        return chooseFile(request, visibleOwner(request.owner));
    }
};

} // namespace

pi::Provider* qtProvider() {
    static QtProvider* provider = new QtProvider;
    return provider;
}

} // namespace qtadapter
