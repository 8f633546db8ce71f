// The X server's screen as a test sees it from outside the program: a
// window with the frame its manager put around it, what the screen shows,
// and which window manager runs (tests/support/con-x.sh starts one when
// MIRASOL_GESTOR names it).
#pragma once

#include <QImage>
#include <QRect>
#include <optional>
#include <string>
#include <vector>

class QWindow;

struct xcb_connection_t;
struct xcb_screen_t;

namespace prueba {

class PantallaX11 {
public:
    PantallaX11();
    ~PantallaX11();
    PantallaX11(const PantallaX11&) = delete;
    PantallaX11& operator=(const PantallaX11&) = delete;

    bool lista() const { return raiz_ != nullptr; }
    QRect tamano() const;

    // The window (an X11 id) with the frame its manager put around it (none
    // yet: the window alone); none when the window is not there or, with a
    // manager, while it has not framed it yet.
    std::optional<QRect> marco(uint32_t ventana) const;
    // The top-level windows shown on the screen, bottom to top (under a
    // manager, the windows it manages, as it stacks them).
    std::vector<uint32_t> apiladas() const;

    // The same once they stay put for a moment (the manager done with
    // placing and stacking them), the calling thread's Qt events running
    // meanwhile; none when they do not within a few seconds.
    std::optional<QRect> marcoQuieto(uint32_t ventana) const;
    // A window of this process: none while it is not shown.
    std::optional<QRect> marcoQuieto(const QWindow* ventana) const;
    std::vector<uint32_t> apiladasQuietas() const;

    // What may be done to the window, as names of the manager's actions
    // without their prefix ("MINIMIZE", "MAXIMIZE_HORZ", "RESIZE", "CLOSE",
    // ...), in name order. What the window asks of any manager: the
    // functions of its _MOTIF_WM_HINTS (every one when it names none),
    // without RESIZE and the MAXIMIZE ones when its minimum and maximum
    // sizes are the same (WM_NORMAL_HINTS). What the manager that runs
    // allows (_NET_WM_ALLOWED_ACTIONS; none without a manager).
    std::vector<std::string> accionesPedidas(uint32_t ventana) const;
    std::vector<std::string> accionesPermitidas(uint32_t ventana) const;

    // What the screen shows inside `r` (the whole screen: none given).
    QImage imagen(std::optional<QRect> r = std::nullopt) const;

    // Whether a window manager runs (MIRASOL_GESTOR).
    static bool gestor();
    // "" or "_openbox", for the names of screenshots.
    static const char* sufijoGestor();

private:
    uint32_t atomo(const char* nombre) const;
    // A property of 32-bit items (at most 64 of them; none when missing).
    std::vector<uint32_t> propiedad32(uint32_t ventana, const char* nombre, uint32_t tipo) const;

    xcb_connection_t* c_;
    xcb_screen_t* raiz_ = nullptr;
};

// Whether `r` lies wholly inside `pantalla`.
bool dentro(const QRect& r, const QRect& pantalla);
// "330x302 en 347,240" ("ninguno" for none), for the messages of tests.
std::string texto(const std::optional<QRect>& r);

} // namespace prueba
