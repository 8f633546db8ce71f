// The classic look shared by every program with windows.
#include "accessibility.h"
#include "language.h"
#include "qtadapter/adapter.h"
#include "qtadapter/screen.h"

#include <QApplication>
#include <QBuffer>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <thread>

namespace qtadapter {
namespace {

// Qt's built-in "Windows" style, with the tool bars' and the menu bar's
// "more" chevron drawn here: Qt's own is a picture file, and reading it made
// the first menu bar of every program look through the system's picture
// plug-ins. Password boxes show an asterisk for each character, as the
// system's edit controls do.
class ClassicStyle : public QProxyStyle {
public:
    explicit ClassicStyle(QStyle* base) : QProxyStyle(base) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton)
            return chevron(false);
        if (which == SP_ToolBarVerticalExtensionButton)
            return chevron(true);
        return QProxyStyle::standardIcon(which, option, widget);
    }

private:
    // Two small arrow heads pointing right (down when vertical), 8 x 8.
    static QIcon chevron(bool vertical) {
        QPixmap picture(8, 8);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setPen(Qt::black);
        for (int head : {0, 4})
            for (int i = 0; i < 3; ++i) {
                QPoint a(head + i, 1 + i), b(head + i, 6 - i);
                if (vertical) {
                    a = a.transposed();
                    b = b.transposed();
                }
                painter.drawLine(a, b);
            }
        painter.end();
        return QIcon(picture);
    }
};

std::thread preparation;

} // namespace

void prepareDrawing() {
    if (preparation.joinable() || !qApp)
        return;
    preparation = std::thread([] {
        QFontDatabase::families();
        // The faces and fall-backs of the application font, plain and bold
        // (the toolkit keeps these for every thread; the faces themselves
        // are read again by the thread that draws).
        for (bool bold : {false, true}) {
            QFont font = QApplication::font();
            font.setBold(bold);
            QFontMetrics(font).horizontalAdvance(QStringLiteral("Mirasol \u00f1"));
        }
        // A reader of icon files, which loads its plug-in.
        QBuffer nothing;
        nothing.open(QIODevice::ReadOnly);
        QImageReader(&nothing, "ico").canRead();
    });
}

void waitForDrawing() {
    if (preparation.joinable())
        preparation.join();
}

void applyClassicLook() {
    if (!qApp)
        return;
    // Menu bars are their window's own, as the classic system draws them:
    // none is handed to a desktop's global menu, and no window asks the
    // session bus for one (a bus that does not answer held the start).
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(new ClassicStyle(style));

    const QColor face(0xC0, 0xC0, 0xC0);
    const QColor shadow(0x80, 0x80, 0x80);
    const QColor navy(0x00, 0x00, 0x80);
    QPalette p;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Window, face);
        p.setColor(g, QPalette::Button, face);
        p.setColor(g, QPalette::Base, Qt::white);
        p.setColor(g, QPalette::AlternateBase, face);
        p.setColor(g, QPalette::Light, Qt::white);
        p.setColor(g, QPalette::Midlight, QColor(0xDF, 0xDF, 0xDF));
        p.setColor(g, QPalette::Mid, shadow);
        p.setColor(g, QPalette::Dark, shadow);
        p.setColor(g, QPalette::Shadow, Qt::black);
        p.setColor(g, QPalette::Highlight, navy);
        p.setColor(g, QPalette::HighlightedText, Qt::white);
        p.setColor(g, QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
        p.setColor(g, QPalette::ToolTipText, Qt::black);
        p.setColor(g, QPalette::Link, navy);
        const QColor text = g == QPalette::Disabled ? shadow : QColor(Qt::black);
        p.setColor(g, QPalette::WindowText, text);
        p.setColor(g, QPalette::ButtonText, text);
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::PlaceholderText, shadow);
    }
    QApplication::setPalette(p);

    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Sans Serif")});
    font.setPointSize(8);
    QApplication::setFont(font);

    loadQtTranslations();
    keepWindowsOnScreen();
    nameViewsByTheirLabels();
}

} // namespace qtadapter
