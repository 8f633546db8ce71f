// The Qt adapter: registers Qt top-level windows as platform windows, feeds
// Qt's activation and file drops into their procedure chains, runs Qt's loop
// inside the platform's pump and wakes it when a message is posted, turns the
// quit message of another process into WM_QUIT, and provides the message
// boxes and the open-file dialog.
#pragma once

#include "platform/window.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace qtadapter {

// Installs into the running application; call once, after the QApplication
// exists, on its thread:
// - the pump's toolkit step (one QCoreApplication::processEvents) and the
//   waker, so that a message posted from any thread reaches Qt's loop;
// - on X11, the filter that turns the quit client message sent to one of our
//   windows into WM_QUIT posted to that window;
// - the quit request (SIGTERM) as WM_QUIT posted to the main window (or the
//   application's end when there is none);
// - the Qt provider of message boxes and the open-file dialog.
// A thread message WM_QUIT that reaches Qt's loop ends it with wParam as the
// exit code.
void install();

// The one look of every window of the machine: Qt's built-in "Windows"
// style (which draws the default button in the classic default frame), the
// classic grey palette and an 8-point sans-serif font; Qt's own texts in
// Spanish; every window placed on its screen (screen.h); lists named by
// their labels for assistive technology. Call it once, after the
// QApplication exists and before the first window is made.
void applyClassicLook();

// Fills the toolkit's font database (the system's fonts listed) and loads
// the picture reader that is a plug-in (icon files), on a thread of its
// own, so that the caller's thread can do other work meanwhile. Call it
// after applyClassicLook; waitForDrawing() waits for it to end (it returns
// at once when nothing was prepared), and must come before the application
// is destroyed.
void prepareDrawing();
void waitForDrawing();

// One Qt top-level window as a platform window. A child of the widget: it
// lives and dies with it, and the registration with it.
class Window : public QObject, public platform::window::Native {
    Q_OBJECT
public:
    // Registers `widget` on the calling thread. Its handle is the widget's
    // X11 id on the xcb platform (so that other processes reach it by the
    // same number), a fresh handle otherwise; set the widget's window flags
    // first, since changing them later makes Qt create another X11 window.
    // `main`: the window that the quit request reaches.
    explicit Window(QWidget* widget, bool main = false);
    ~Window() override;

    platform::window::Hwnd handle() const { return handle_; }
    QWidget* widget() const { return widget_; }

    static Window* find(platform::window::Hwnd handle);
    static Window* mainWindow();

    // The procedure at the end of the window's chain: what Qt does with what
    // nobody else consumed. WM_QUIT ends the application's loop (exit code
    // wParam), WM_CLOSE closes the window, WM_CHAR becomes caracter(wParam),
    // WM_DROPFILES releases the drop handle; anything else gives 0.
    static platform::window::LResult defaultProcedure(platform::window::Hwnd window,
                                                      uint32_t message,
                                                      platform::window::WParam wParam,
                                                      platform::window::LParam lParam);

    std::string title() override;
    bool isVisible() override;
    bool isMinimized() override;
    void show(int command) override;
    void lower() override;
    void raise() override;
    void setForeground() override;
    void setEnabled(bool enabled) override;
    bool isEnabled() override;
    void acceptDrops(bool accept) override;
    std::string className() override;

signals:
    // A WM_CHAR that no procedure of the chain consumed (after a drop the
    // library posts code 1, and the program then asks for the dropped names).
    void caracter(int codigo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> widget_;
    platform::window::Hwnd handle_ = 0;
};

} // namespace qtadapter
