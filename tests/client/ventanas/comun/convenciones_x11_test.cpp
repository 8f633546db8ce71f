// The dialog conventions as the user meets them on an X server of the
// test's own, with and without a window manager, seen from outside the
// program: a dialog opens centred and then where it was closed, frame and
// all, however often it is opened; a box or the file dialog of an open
// dialog stands over that dialog (the main window does not come up over
// it), shows its own pointer, and the windows it blocks show the no-drop
// one.
#include "bombeo_qt.h"
#include "comun/convenciones.h"
#include "dialogos/form_acerca_de.h"
#include "dialogos/frm_preferencias.h"
#include "maquina_cliente.h"
#include "nucleo/mensajes.h"
#include "pantalla_x11.h"
#include "qtadapter/file_dialog.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <algorithm>
#include <gtest/gtest.h>

using namespace cliente;
using prueba::alAbrirse;
using prueba::esperarQue;
using prueba::mundo;
using prueba::PantallaX11;
using prueba::texto;

namespace {

const auto* const entorno =
    ::testing::AddGlobalTestEnvironment(new prueba::EntornoCliente(prueba::CON_VENTANA, "34"));

// The window's frame once the manager has placed it and it stays put.
std::optional<QRect> marcoQuieto(const PantallaX11& pantalla, QWidget* w) {
    return pantalla.marcoQuieto(w->windowHandle());
}

// The pointer the X server shows at a point of the screen.
struct Puntero {
    int ancho = 0, alto = 0, x = 0, y = 0;
    std::vector<unsigned long> pixeles;
    bool operator==(const Puntero&) const = default;
};

class Raton {
public:
    Raton() : d_(XOpenDisplay(nullptr)) {}
    ~Raton() {
        if (d_)
            XCloseDisplay(d_);
    }
    Puntero en(QPoint p) {
        XWarpPointer(d_, None, DefaultRootWindow(d_), 0, 0, 0, 0, p.x(), p.y());
        XSync(d_, False);
        Puntero r;
        if (XFixesCursorImage* i = XFixesGetCursorImage(d_)) {
            r = {i->width, i->height, i->xhot, i->yhot,
                 std::vector<unsigned long>(i->pixels, i->pixels + i->width * i->height)};
            XFree(i);
        }
        return r;
    }
    // The pointer at `p` once the program has set it (as its events come).
    Puntero quieto(QPoint p) {
        Puntero ultimo;
        int iguales = 0;
        esperarQue([&] {
            Puntero ahora = en(p);
            iguales = ahora == ultimo ? iguales + 1 : 0;
            ultimo = ahora;
            return iguales >= 10;
        });
        return ultimo;
    }
    // Whether the pointer at `p` comes to be `esperado` (the program sets it
    // as its events come).
    bool llegaA(QPoint p, const Puntero& esperado) {
        return esperarQue([&] { return en(p) == esperado; }, 3000);
    }

private:
    Display* d_;
};

// A point of `w`'s client area outside every rectangle of `fuera`; none
// when there is none near its corners and edges.
std::optional<QPoint> puntoLibre(QWidget* w, const std::vector<QRect>& fuera) {
    QRect r = w->geometry().adjusted(6, 6, -6, -6);
    for (QPoint p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(),
                     QPoint(r.center().x(), r.top()), QPoint(r.center().x(), r.bottom()),
                     QPoint(r.left(), r.center().y()), QPoint(r.right(), r.center().y())})
        if (std::none_of(fuera.begin(), fuera.end(), [&](const QRect& f) { return f.contains(p); }))
            return p;
    return std::nullopt;
}

// Runs `accion` on the next modal window for which `es` holds, once it is
// open (its own loop is running then).
void alAbrirseUna(std::function<bool(QWidget*)> es, std::function<void(QWidget*)> accion) {
    auto* reloj = new QTimer;
    reloj->setInterval(20);
    QObject::connect(reloj, &QTimer::timeout, [reloj, es, accion] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || !m->isVisible() || !es(m))
            return;
        reloj->stop();
        reloj->deleteLater();
        accion(m);
    });
    reloj->start();
}

class Convenciones : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pantalla.lista());
        ASSERT_TRUE(marcoQuieto(pantalla, mundo.ventana)) << "the main window was not shown";
    }
    PantallaX11 pantalla;
};

// Preferencias (as every settings dialog) and the about box (a window of its
// own way): centred the first time, frame and all; again where they were
// closed, also at the bottom right of the screen, however often they open.
TEST_F(Convenciones, UnDialogoSeAbreDondeSeCerro) {
    OlvidarPosiciones();
    struct Caso {
        const char* nombre;
        std::function<void(std::function<void(QWidget*)>)> abrir; // runs the step on it open
    } casos[] = {
        {"frmPreferencias",
         [](std::function<void(QWidget*)> paso) {
             alAbrirse<frmPreferencias>([paso](frmPreferencias* d) {
                 paso(d);
                 d->cmdCancelar->click();
             });
             MostrarPreferencias(mundo.ventana);
         }},
        {"FormAcercaDe",
         [](std::function<void(QWidget*)> paso) {
             FormAcercaDe* a = MostrarAcercaDe();
             paso(a);
             a->close();
             prueba::bombear(50);
         }},
    };
    const QRect p = pantalla.tamano();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::vector<std::optional<QRect>> vistos;
        auto ver = [&](QWidget* d) { vistos.push_back(marcoQuieto(pantalla, d)); };
        for (int i = 0; i < 3; ++i)
            c.abrir(ver);
        ASSERT_EQ(vistos.size(), 3u);
        ASSERT_TRUE(vistos[0]);
        // Before the manager has framed a dialog the frame is another's: the
        // main window's resizable border may be a little thicker.
        const int holgura = PantallaX11::gestor() ? 3 : 1;
        EXPECT_LE(std::abs(vistos[0]->center().x() - p.center().x()), holgura) << texto(vistos[0]);
        EXPECT_LE(std::abs(vistos[0]->center().y() - p.center().y()), holgura) << texto(vistos[0]);
        for (const auto& v : vistos)
            EXPECT_EQ(v, vistos[0]) << texto(v) << " / " << texto(vistos[0]);

        // Moved to the bottom right of the screen before it closes.
        std::optional<QRect> esquina;
        c.abrir([&](QWidget* d) {
            std::optional<QRect> m = marcoQuieto(pantalla, d);
            ASSERT_TRUE(m);
            // As the manager moves a window: its frame; the client with it.
            QPoint frame(p.right() + 1 - m->width(), p.bottom() + 1 - m->height());
            d->setGeometry(QRect(frame + d->geometry().topLeft() - m->topLeft(), d->size()));
            esperarQue([&] {
                auto ahora = pantalla.marco(static_cast<uint32_t>(d->winId()));
                return ahora && ahora->bottomRight() == p.bottomRight();
            });
            esquina = marcoQuieto(pantalla, d);
        });
        ASSERT_TRUE(esquina);
        EXPECT_EQ(esquina->bottomRight(), p.bottomRight()) << texto(esquina);
        vistos.clear();
        for (int i = 0; i < 2; ++i)
            c.abrir(ver);
        for (const auto& v : vistos)
            EXPECT_EQ(v, esquina) << texto(v) << " / " << texto(esquina);
    }
    OlvidarPosiciones();
}

// A box of Preferencias, and the file dialog it opens: over Preferencias,
// which stays over the main window; their own pointer over them, the no-drop
// one over Preferencias and the main window while they are open, the
// dialog's own again afterwards.
TEST_F(Convenciones, LoQueAbreUnDialogoEstaSobreElYLlevaSuPuntero) {
    Raton raton;
    // The pointers as the server shows them: a window's own (the arrow) and
    // the no-drop one.
    QWidget muestra, prohibida;
    muestra.setGeometry(10, 10, 60, 60);
    prohibida.setGeometry(100, 10, 60, 60);
    muestra.setCursor(Qt::ArrowCursor);
    prohibida.setCursor(Qt::ForbiddenCursor);
    muestra.show();
    prohibida.show();
    ASSERT_TRUE(marcoQuieto(pantalla, &muestra) && marcoQuieto(pantalla, &prohibida));
    const Puntero propio = raton.quieto(muestra.geometry().center());
    const Puntero noPermitido = raton.quieto(prohibida.geometry().center());
    ASSERT_FALSE(propio.pixeles.empty());
    ASSERT_FALSE(propio == noPermitido);
    muestra.hide();
    prohibida.hide();

    struct Caso {
        const char* nombre;
        std::function<void()> mostrar;
        std::function<bool(QWidget*)> esEl;
        std::function<void(QWidget*)> cerrar;
    } casos[] = {
        {"caja", [] { MensajeError(std::string("Una caja del dialogo.")); },
         [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
         [](QWidget* w) { static_cast<QMessageBox*>(w)->defaultButton()->click(); }},
        {"fichero", [] { ElegirFichero("Abrir", "Todos los archivos|*.*"); },
         [](QWidget* w) { return qobject_cast<qtadapter::FileDialog*>(w) != nullptr; },
         [](QWidget* w) { static_cast<QDialog*>(w)->reject(); }},
    };
    FormArranque* v = mundo.ventana;
    bool visto = false;
    alAbrirse<frmPreferencias>([&](frmPreferencias* d) {
        std::optional<QRect> marcoDialogo = marcoQuieto(pantalla, d);
        ASSERT_TRUE(marcoDialogo);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nombre);
            alAbrirseUna(c.esEl, [&](QWidget* m) {
                std::optional<QRect> marco = marcoQuieto(pantalla, m);
                EXPECT_TRUE(marco);
                visto = true;
                // Stacked over the dialog, which stays over the main window.
                std::vector<uint32_t> pila = pantalla.apiladasQuietas();
                auto lugar = [&](QWidget* w) {
                    return std::find(pila.begin(), pila.end(), uint32_t(w->winId())) - pila.begin();
                };
                EXPECT_LT(lugar(v), lugar(d));
                EXPECT_LT(lugar(d), lugar(m));
                EXPECT_LT(lugar(m), static_cast<long>(pila.size()));
                if (marco) {
                    EXPECT_TRUE(raton.llegaA(marco->center(), propio)) << "over it";
                    std::optional<QPoint> enDialogo = puntoLibre(d, {*marco});
                    ASSERT_TRUE(enDialogo);
                    EXPECT_TRUE(raton.llegaA(*enDialogo, noPermitido)) << "over Preferencias";
                    if (std::optional<QPoint> enPrincipal =
                            puntoLibre(v, {*marco, *marcoDialogo})) {
                        EXPECT_TRUE(raton.llegaA(*enPrincipal, noPermitido))
                            << "over the main window";
                    }
                    EXPECT_TRUE(raton.llegaA(marco->center(), propio)) << "over it again";
                }
                c.cerrar(m);
            });
            c.mostrar();
            // Closed, it gives the dialog back, and the main window stays
            // under it.
            std::vector<uint32_t> pila = pantalla.apiladasQuietas();
            auto lugar = [&](QWidget* w) {
                return std::find(pila.begin(), pila.end(), uint32_t(w->winId())) - pila.begin();
            };
            EXPECT_LT(lugar(v), lugar(d));
            EXPECT_LT(lugar(d), static_cast<long>(pila.size()));
            std::optional<QPoint> enDialogo = puntoLibre(d, {});
            ASSERT_TRUE(enDialogo);
            EXPECT_TRUE(raton.llegaA(*enDialogo, propio)) << "Preferencias' own afterwards";
        }
        d->cmdCancelar->click();
    });
    MostrarPreferencias(v);
    EXPECT_TRUE(visto);
    EXPECT_EQ(PunteroPantalla(), PUNTERO_DEFECTO);
}

} // namespace
