// The main window's menus, its context menu of the icon panel and its four
// tool-bar variants, with the commands they start.
#include "comun/convenciones.h"
#include "comun/textos_interfaz.h"
#include "dialogos/form_acerca_de.h"
#include "dialogos/frm_localizacion.h"
#include "nucleo/libreria.h"
#include "nucleo/mensajes.h"
#include "principal/form_arranque.h"

#include <QMenuBar>

namespace cliente {
namespace {

// Tool-bar variants: enabled state of Connect, Disconnect, Browsers.
struct Variante {
    bool conectar, desconectar, navegador;
};
// Indexed by variant number less one. PrepararInterfaz uses variant 1 for an idle window and 2 for
// a busy one; 3 leaves only Connect enabled and 4 none of the three.
const Variante VARIANTES[] = {
    {true, false, true}, {false, true, false}, {true, false, false}, {false, false, false}};

} // namespace

// The menu owns the action it creates. The object name is set apart from the visible text, so a
// change of wording does not touch it.
QAction* FormArranque::accion(QMenu* menu, const char* nombre, const QString& texto) {
    QAction* a = menu->addAction(texto);
    a->setObjectName(QString::fromLatin1(nombre));
    return a;
}

// Builds the menus and then wires their commands. It must run before the first tool bar is made,
// because crearBarra reads these actions to name its buttons.
void FormArranque::crearMenus() {
    auto menu = [this](const char* nombre, const char* texto, int tema) {
        QMenu* m = menuBar()->addMenu(QString::fromUtf8(texto));
        m->setObjectName(QString::fromLatin1(nombre));
        m->menuAction()->setObjectName(QString::fromLatin1(nombre));
        ayudaContexto(m, tema);
        return m;
    };
    // Texts go through UTF-8 because some have accents, as in País; the object names are plain
    // ASCII.
    auto u = [](const char* t) { return QString::fromUtf8(t); };

    MenuArchivo = menu("MenuArchivo", "&Archivo", 3);
    MenuInstalarCPI = accion(MenuArchivo, "MenuInstalarCPI", u("&Instalar CPI"));
    MenuSalir = accion(MenuArchivo, "MenuSalir", u("&Salir"));

    MenuVer = menu("MenuVer", "&Ver", 4);
    MenuDiario = accion(MenuVer, "MenuDiario", u("&Diario de sesiones"));
    MenuDiario->setCheckable(true);

    MenuConexiones = menu("MenuConexiones", "&Conexiones", 5);
    MenuDefinirConexion = accion(MenuConexiones, "MenuDefinirConexion", u("&Definir"));
    MenuBorrarConexion = accion(MenuConexiones, "MenuBorrarConexion", u("&Borrar"));
    MenuModificarConexion = accion(MenuConexiones, "MenuModificarConexion", u("&Modificar"));
    MenuConectar = accion(MenuConexiones, "MenuConectar", u("&Conectar"));
    MenuDesconectar = accion(MenuConexiones, "MenuDesconectar", u("De&sconectar"));
    // Starts disabled because there is nothing to disconnect yet; PrepararInterfaz enables it when
    // the window goes busy.
    MenuDesconectar->setEnabled(false);

    MenuIconos = menu("MenuIconos", "&Iconos", 6);
    MenuCrearIcono = accion(MenuIconos, "MenuCrearIcono", u("&Crear"));
    MenuModificarIcono = accion(MenuIconos, "MenuModificarIcono", u("&Modificar"));
    MenuEliminarIcono = accion(MenuIconos, "MenuEliminarIcono", u("&Eliminar"));

    MenuConfigurar = menu("MenuConfigurar", "Con&figurar", 7);
    menuComunicaciones = accion(MenuConfigurar, "menuComunicaciones", u("&Comunicaciones"));
    menuModemsPropiedades = accion(MenuConfigurar, "menuModemsPropiedades", u("&Modems"));
    menuModemsEspera = accion(MenuConfigurar, "menuModemsEspera", u("&Línea multiservicio"));
    MenuConfigurar->addSeparator();
    menNavegadores = accion(MenuConfigurar, "menNavegadores", u("&Navegadores"));
    MenuConfigurar->addSeparator();
    menuPreferencias = accion(MenuConfigurar, "menuPreferencias", u("&Preferencias"));
    MenuConfigurar->addSeparator();
    menuPais = accion(MenuConfigurar, "menuPais", u("Paí&s"));

    MenuAyuda = menu("MenuAyuda", "A&yuda", 1);
    MenuAyudaContenidos = accion(MenuAyuda, "MenuAyudaContenidos", u("&Contenidos"));
    MenuAyuda->addSeparator();
    MenuAyudaAcerca = accion(MenuAyuda, "MenuAyudaAcerca", u("&Acerca de Mirasol"));

    // Not on the menu bar: the icon panel's context menu.
    MenuPanelIconos = new QMenu(this);
    MenuPanelIconos->setObjectName(QStringLiteral("MenuPanelIconos"));
    MenuPanelBorrarCx = accion(MenuPanelIconos, "MenuPanelBorrarCx", u("&Borrar"));
    MenuPanelModificarCx = accion(MenuPanelIconos, "MenuPanelModificarCx", u("&Modificar"));
    MenuPanelEliminarIcono =
        accion(MenuPanelIconos, "MenuPanelEliminarIcono", u("&Eliminar icono"));
    MenuPanelModificarIcono =
        accion(MenuPanelIconos, "MenuPanelModificarIcono", u("Modificar &icono"));
    MenuPanelConectar = accion(MenuPanelIconos, "MenuPanelConectar", u("&Conectar"));

    auto salir = [this] { procedimientoSalida(); };
    connect(MenuSalir, &QAction::triggered, this, salir);
    connect(MenuInstalarCPI, &QAction::triggered, this, &FormArranque::instalarCPIPedido);
    // Asks for the opposite of what is visible now and does not go by the check mark, which Qt has
    // already toggled by the time this runs.
    connect(MenuDiario, &QAction::triggered, this, [this] { emit diarioPedido(!diarioVisible()); });
    // Sets the mark from the real state at each opening, as the log can be shown or hidden by
    // other ways than this item.
    connect(MenuVer, &QMenu::aboutToShow, this,
            [this] { MenuDiario->setChecked(diarioVisible()); });
    connect(MenuDefinirConexion, &QAction::triggered, this, &FormArranque::definirConexionPedido);
    connect(MenuModificarConexion, &QAction::triggered, this, [this] {
        comandoConElegida(QStringLiteral("Modificar conexión"),
                          &FormArranque::modificarConexionPedido);
    });
    connect(MenuBorrarConexion, &QAction::triggered, this, [this] {
        comandoConElegida(QStringLiteral("Borrar conexión"), &FormArranque::borrarConexionPedido);
    });
    connect(MenuCrearIcono, &QAction::triggered, this, [this] {
        comandoConElegida(QStringLiteral("Crear icono"), &FormArranque::crearIconoPedido);
    });
    connect(MenuModificarIcono, &QAction::triggered, this, [this] {
        comandoConElegida(QStringLiteral("Modificar icono"), &FormArranque::modificarIconoPedido);
    });
    connect(MenuEliminarIcono, &QAction::triggered, this, [this] { EliminarIcono(); });
    connect(MenuConectar, &QAction::triggered, this, [this] {
        comandoConElegida(QStringLiteral("Conectar"), &FormArranque::conectarPedido);
    });
    connect(MenuDesconectar, &QAction::triggered, this, &FormArranque::desconectarPedido);
    connect(menuComunicaciones, &QAction::triggered, this, [this] {
        // Mode 3 shows the forbidden pointer while the library's call runs, and mode 0 brings the
        // default back. The call is optional: if the library does not provide it, the command does
        // nothing.
        FijarCursor(3);
        if (biblioteca().editarAccesoRemoto)
            biblioteca().editarAccesoRemoto();
        FijarCursor(0);
    });
    connect(menuModemsPropiedades, &QAction::triggered, this, [this] {
        FijarCursor(3);
        if (biblioteca().configurarModems)
            biblioteca().configurarModems();
        FijarCursor(0);
    });
    // The multiservice line item depends on the telephony provider, so it is looked at again each
    // time the menu opens.
    connect(MenuConfigurar, &QMenu::aboutToShow, this, &FormArranque::menuConfigurarAbierto);
    connect(menuModemsEspera, &QAction::triggered, this, &FormArranque::lineaMultiservicioPedida);
    connect(menNavegadores, &QAction::triggered, this, &FormArranque::navegadoresPedido);
    connect(menuPreferencias, &QAction::triggered, this, &FormArranque::preferenciasPedidas);
    connect(menuPais, &QAction::triggered, this, [this] {
        // A false result leaves everything as it is. Otherwise the logo and the icons are renewed,
        // as tickReloj does when it finds that the country has changed.
        if (!MostrarLocalizacion())
            return;
        FijarPunteroPantalla(PUNTERO_ESPERA);
        CargarLogotipo();
        RedibujarIconos();
        FijarPunteroPantalla(PUNTERO_DEFECTO);
    });
    connect(MenuAyudaContenidos, &QAction::triggered, this, [this] { AbrirAyuda(DialogoAyuda); });
    connect(MenuAyudaAcerca, &QAction::triggered, this, [] { MostrarAcercaDe(); });

    // Makes a slot that emits the given signal for the icon of the context menu. The name is read
    // when the item is chosen, not here, where no menu has been opened yet. The signal is captured
    // by value because the slot outlives this call.
    auto delMenu = [this](void (FormArranque::*senal)(const QString&)) {
        return [this, senal] {
            if (!menuContextualNombre_.empty())
                emit(this->*senal)(deMaquina(menuContextualNombre_));
        };
    };
    connect(MenuPanelBorrarCx, &QAction::triggered, this,
            delMenu(&FormArranque::borrarConexionPedido));
    connect(MenuPanelModificarCx, &QAction::triggered, this,
            delMenu(&FormArranque::modificarConexionPedido));
    connect(MenuPanelModificarIcono, &QAction::triggered, this,
            delMenu(&FormArranque::modificarIconoPedido));
    connect(MenuPanelConectar, &QAction::triggered, this, delMenu(&FormArranque::conectarPedido));
    // Not made with delMenu, since EliminarIcono is a method that takes the machine string and not
    // a signal. The test matters: with an empty name it would ask the user to pick a connection.
    connect(MenuPanelEliminarIcono, &QAction::triggered, this, [this] {
        if (!menuContextualNombre_.empty())
            EliminarIcono(menuContextualNombre_);
    });
}

// Asks for a connection under the given title and emits the signal with its name. An empty answer
// emits nothing, so the slots need not deal with a cancelled choice.
void FormArranque::comandoConElegida(const QString& titulo,
                                     void (FormArranque::*senal)(const QString&)) {
    std::string nombre = elegirConexion(titulo);
    if (!nombre.empty())
        emit(this->*senal)(deMaquina(nombre));
}

// Makes each variant the first time it is asked for and keeps it for later calls. The variant must
// be 1 to 4; MostrarBarra checks this before calling.
QToolBar* FormArranque::barra(int variante) {
    // A reference to the slot itself, so that the assignment below stores the new bar for the next
    // call.
    QToolBar*& b = BarraHerramientas.at(variante - 1);
    if (!b) {
        b = crearBarra(variante);
        // Read after the new bar is stored, so variant 1 finds itself here. A later variant starts
        // at the place and size of the first, if that one exists.
        QToolBar* primera = BarraHerramientas[0];
        // The first one, made when the window is composed, is the strip's
        // first child, below its other parts (the others come after them).
        if (primera == b)
            b->lower();
        else if (primera)
            b->setGeometry(primera->geometry());
    }
    return b;
}

// Builds a whole bar with the buttons that all variants share; only their enabled state, the bar's
// name and its visibility depend on the variant. PanelEstado and the menus must exist already.
QToolBar* FormArranque::crearBarra(int variante) {
    struct Boton {
        const char* nombre;
        const char* consejo;
        int imagen;      // index into ImagenesHerramientas
        QAction* gemelo; // the menu item of the same command, whose text names the button
    };
    // An entry without a name is a separator. The table is not static because it holds this
    // window's own menu actions.
    const Boton BOTONES[] = {{"BotonSalir", "Salir de Mirasol", 0, MenuSalir},
                             {nullptr, nullptr, 0, nullptr},
                             {"BotonConectar", "Conectar", 1, MenuConectar},
                             {"BotonDesconectar", "Desconectar", 2, MenuDesconectar},
                             {nullptr, nullptr, 0, nullptr},
                             {"BotonNavegador", "Configurar navegadores", 3, menNavegadores},
                             {nullptr, nullptr, 0, nullptr},
                             {"BotonAyuda", "Ayuda de Mirasol", 4, MenuAyudaContenidos}};
    auto* barra = new QToolBar(PanelEstado);
    barra->setObjectName(QStringLiteral("BarraHerramientas(%1)").arg(variante));
    barra->setMovable(false);
    barra->setFloatable(false);
    barra->setIconSize(QSize(16, 16));
    barra->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const Boton& b : BOTONES) {
        if (!b.nombre) {
            barra->addSeparator();
            continue;
        }
        QAction* a = barra->addAction(QIcon(ImagenesHerramientas.at(b.imagen)), QString());
        a->setObjectName(QString::fromLatin1(b.nombre));
        a->setToolTip(QString::fromUtf8(b.consejo));
        // The buttons show their pictures only: a screen reader names each
        // by its menu item, and reads the tool tip as its description.
        if (QWidget* w = barra->widgetForAction(a)) {
            w->setObjectName(QString::fromLatin1(b.nombre));
            // iconText gives the menu text without its mnemonic mark: "&Conectar" is read as
            // "Conectar".
            w->setAccessibleName(b.gemelo->iconText());
        }
        // The command is chosen by the button's name, and the last branch catches the rest, so a
        // new button without a branch of its own would open the help. Connect acts on the selected
        // icon here, while the menu item of the same name asks for a connection.
        std::string nombre = b.nombre;
        if (nombre == "BotonSalir")
            connect(a, &QAction::triggered, this, [this] { procedimientoSalida(); });
        else if (nombre == "BotonConectar")
            connect(a, &QAction::triggered, this, [this] { conectarSeleccion(); });
        else if (nombre == "BotonDesconectar")
            connect(a, &QAction::triggered, this, &FormArranque::desconectarPedido);
        else if (nombre == "BotonNavegador")
            connect(a, &QAction::triggered, this, &FormArranque::navegadoresPedido);
        else
            connect(a, &QAction::triggered, this, [this] { AbrirAyuda(DialogoAyuda); });
    }
    // The enabled states belong to the variant: the window changes them by showing another bar.
    // The lookups rely on the object names set above; the button widgets carry the same names, and
    // the QAction type tells them apart.
    const Variante& var = VARIANTES[variante - 1];
    barra->findChild<QAction*>(QStringLiteral("BotonConectar"))->setEnabled(var.conectar);
    barra->findChild<QAction*>(QStringLiteral("BotonDesconectar"))->setEnabled(var.desconectar);
    barra->findChild<QAction*>(QStringLiteral("BotonNavegador"))->setEnabled(var.navegador);
    // MostrarBarra sets barraVisible_ before it asks for the bar, so a variant made on demand is
    // already the visible one here.
    barra->setVisible(variante == barraVisible_);
    // A cursor of its own keeps the bar from inheriting the window's wait pointer, so its buttons
    // still look usable while the window is busy.
    barra->setCursor(Qt::ArrowCursor);
    return barra;
}

// Enables the item only for provider type 1; without the library's function the type counts as 0
// and the item goes off. The modem item's state is tested too, because PrepararInterfaz disables
// both in a busy window and opening the menu must not undo that.
void FormArranque::menuConfigurarAbierto() {
    int32_t tipo =
        biblioteca().vbObtenerTipoProveedorTapi ? biblioteca().vbObtenerTipoProveedorTapi() : 0;
    Habilitar(menuModemsEspera, tipo == 1 && menuModemsPropiedades->isEnabled());
}

} // namespace cliente
