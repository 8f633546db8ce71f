// The X server's screen seen from outside the program.
#include "pantalla_x11.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace prueba {
namespace {

// What `leer` gives once it has given the same for a while (the program's
// requests reach the server as its events run, and the manager answers them
// in its own time).
template <class T, class F> std::optional<T> quieto(F leer) {
    constexpr int QUIETO_MS = 150;
    std::optional<T> ultimo;
    QElapsedTimer reloj, igual;
    reloj.start();
    igual.start();
    while (reloj.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::optional<T> ahora = leer();
        if (!ahora || ahora != ultimo)
            igual.restart();
        else if (igual.elapsed() >= QUIETO_MS)
            return ahora;
        ultimo = ahora;
    }
    return std::nullopt;
}

} // namespace

PantallaX11::PantallaX11() : c_(xcb_connect(nullptr, nullptr)) {
    if (!xcb_connection_has_error(c_))
        raiz_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
}

PantallaX11::~PantallaX11() {
    xcb_disconnect(c_);
}

QRect PantallaX11::tamano() const {
    return {0, 0, raiz_->width_in_pixels, raiz_->height_in_pixels};
}

uint32_t PantallaX11::atomo(const char* nombre) const {
    auto* r = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(nombre)), nombre), nullptr);
    uint32_t a = r ? r->atom : uint32_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

std::optional<QRect> PantallaX11::marco(uint32_t ventana) const {
    auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, ventana), nullptr);
    auto* t = xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, ventana, raiz_->root, 0, 0), nullptr);
    std::optional<QRect> r;
    if (g && t)
        r = QRect(t->dst_x, t->dst_y, g->width, g->height);
    std::free(g);
    std::free(t);
    if (!r || !gestor())
        return r;
    // left, right, top, bottom
    auto* valor = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, ventana, atomo("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    if (valor && xcb_get_property_value_length(valor) == 16) {
        auto* b = static_cast<uint32_t*>(xcb_get_property_value(valor));
        r = r->adjusted(-static_cast<int>(b[0]), -static_cast<int>(b[2]), static_cast<int>(b[1]),
                        static_cast<int>(b[3]));
    } else {
        r.reset();
    }
    std::free(valor);
    return r;
}

std::vector<uint32_t> PantallaX11::propiedad32(uint32_t ventana, const char* nombre,
                                               uint32_t tipo) const {
    auto* valor = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, ventana, atomo(nombre), tipo, 0, 64), nullptr);
    std::vector<uint32_t> v;
    if (valor && valor->format == 32) {
        auto* d = static_cast<uint32_t*>(xcb_get_property_value(valor));
        v.assign(d, d + xcb_get_property_value_length(valor) / 4);
    }
    std::free(valor);
    return v;
}

std::vector<std::string> PantallaX11::accionesPedidas(uint32_t ventana) const {
    // flags, functions, decorations, input mode, status; MWM_FUNC_ALL (1)
    // makes the functions' bits the ones left out.
    const std::vector<uint32_t> motif = propiedad32(ventana, "_MOTIF_WM_HINTS", XCB_ATOM_ANY);
    uint32_t funciones = 1;
    if (motif.size() >= 2 && (motif[0] & 1))
        funciones = motif[1];
    // flags, x, y, width, height, min width and height, max width and
    // height, ...; PMinSize 16, PMaxSize 32.
    const std::vector<uint32_t> t = propiedad32(ventana, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS);
    const bool fijo = t.size() >= 9 && (t[0] & 48) == 48 && t[5] == t[7] && t[6] == t[8];
    const std::pair<uint32_t, std::vector<const char*>> bits[] = {
        {2, {"RESIZE"}},
        {4, {"MOVE"}},
        {8, {"MINIMIZE"}},
        {16, {"MAXIMIZE_HORZ", "MAXIMIZE_VERT"}},
        {32, {"CLOSE"}}};
    std::vector<std::string> nombres;
    for (const auto& [bit, acciones] : bits) {
        bool pedida = (funciones & 1) ? !(funciones & bit) : (funciones & bit) != 0;
        if (pedida && !(fijo && (bit == 2 || bit == 16)))
            nombres.insert(nombres.end(), acciones.begin(), acciones.end());
    }
    std::sort(nombres.begin(), nombres.end());
    return nombres;
}

std::vector<std::string> PantallaX11::accionesPermitidas(uint32_t ventana) const {
    std::vector<std::string> nombres;
    const std::string prefijo = "_NET_WM_ACTION_";
    for (uint32_t a : propiedad32(ventana, "_NET_WM_ALLOWED_ACTIONS", XCB_ATOM_ATOM)) {
        auto* r = xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, a), nullptr);
        if (!r)
            continue;
        std::string n(xcb_get_atom_name_name(r), size_t(xcb_get_atom_name_name_length(r)));
        std::free(r);
        nombres.push_back(n.starts_with(prefijo) ? n.substr(prefijo.size()) : n);
    }
    std::sort(nombres.begin(), nombres.end());
    return nombres;
}

std::vector<uint32_t> PantallaX11::apiladas() const {
    std::vector<uint32_t> lista;
    if (gestor()) {
        auto* valor = xcb_get_property_reply(c_,
                                             xcb_get_property(c_, 0, raiz_->root,
                                                              atomo("_NET_CLIENT_LIST_STACKING"),
                                                              XCB_ATOM_WINDOW, 0, 1024),
                                             nullptr);
        if (valor) {
            auto* v = static_cast<uint32_t*>(xcb_get_property_value(valor));
            lista.assign(v, v + xcb_get_property_value_length(valor) / 4);
        }
        std::free(valor);
        return lista;
    }
    auto* arbol = xcb_query_tree_reply(c_, xcb_query_tree(c_, raiz_->root), nullptr);
    if (!arbol)
        return lista;
    xcb_window_t* hijos = xcb_query_tree_children(arbol);
    for (int i = 0; i < xcb_query_tree_children_length(arbol); ++i) {
        auto* a =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, hijos[i]), nullptr);
        if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && !a->override_redirect)
            lista.push_back(hijos[i]);
        std::free(a);
    }
    std::free(arbol);
    return lista;
}

std::optional<QRect> PantallaX11::marcoQuieto(uint32_t ventana) const {
    return quieto<QRect>([&] { return marco(ventana); });
}

std::optional<QRect> PantallaX11::marcoQuieto(const QWindow* ventana) const {
    if (!ventana || !ventana->isVisible())
        return std::nullopt;
    return marcoQuieto(static_cast<uint32_t>(ventana->winId()));
}

std::vector<uint32_t> PantallaX11::apiladasQuietas() const {
    return quieto<std::vector<uint32_t>>([&] { return std::optional(apiladas()); })
        .value_or(std::vector<uint32_t>{});
}

QImage PantallaX11::imagen(std::optional<QRect> r) const {
    QRect t = r.value_or(tamano());
    auto* respuesta = xcb_get_image_reply(
        c_,
        xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, raiz_->root, static_cast<int16_t>(t.x()),
                      static_cast<int16_t>(t.y()), static_cast<uint16_t>(t.width()),
                      static_cast<uint16_t>(t.height()), ~0u),
        nullptr);
    if (!respuesta)
        return {};
    QImage copia =
        QImage(xcb_get_image_data(respuesta), t.width(), t.height(), QImage::Format_RGB32).copy();
    std::free(respuesta);
    return copia;
}

bool PantallaX11::gestor() {
    const char* g = std::getenv("MIRASOL_GESTOR");
    return g && *g;
}

const char* PantallaX11::sufijoGestor() {
    return gestor() ? "_openbox" : "";
}

bool dentro(const QRect& r, const QRect& pantalla) {
    return pantalla.contains(r);
}

std::string texto(const std::optional<QRect>& r) {
    if (!r)
        return "ninguno";
    return std::to_string(r->width()) + "x" + std::to_string(r->height()) + " en " +
           std::to_string(r->x()) + "," + std::to_string(r->y());
}

} // namespace prueba
