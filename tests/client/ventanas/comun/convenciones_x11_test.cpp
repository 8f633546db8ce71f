// The dialog conventions as the user meets them on an X server of the
// test's own, with and without a window manager, seen from outside the
// program: a dialog opens centred and then where it was closed, frame and
// all, however often it is opened.
#include "bombeo_qt.h"
#include "comun/convenciones.h"
#include "dialogos/form_acerca_de.h"
#include "dialogos/frm_preferencias.h"
#include "maquina_cliente.h"
#include "pantalla_x11.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace cliente;
using prueba::alAbrirse;
using prueba::esperarQue;
using prueba::mundo;
using prueba::PantallaX11;

namespace {

const auto* const entorno =
    ::testing::AddGlobalTestEnvironment(new prueba::EntornoCliente(prueba::CON_VENTANA, "34"));

std::string texto(const std::optional<QRect>& r) {
    if (!r)
        return "ninguno";
    return std::to_string(r->width()) + "x" + std::to_string(r->height()) + " en " +
           std::to_string(r->x()) + "," + std::to_string(r->y());
}

// The window's frame once the manager has placed it and it stays put.
std::optional<QRect> marcoQuieto(const PantallaX11& pantalla, QWidget* w) {
    if (!w->isVisible())
        return std::nullopt;
    return pantalla.marcoQuieto(static_cast<uint32_t>(w->winId()));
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

} // namespace
