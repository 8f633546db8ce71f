// The connection chooser.
#include "dialogos/form_sel_conexion.h"

#include "comun/imagenes.h"
#include "comun/tema_ayuda.h"
#include "comun/textos_interfaz.h"
#include "comun/twips.h"
#include "comun/ventanas_qt.h"
#include "nucleo/almacen_iconos.h"
#include "nucleo/libreria.h"
#include "nucleo/pais.h"
#include "nucleo/registro.h"
#include "nucleo/ultramar.h"
#include "platform/encoding.h"
#include "platform/registry.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace cliente {
namespace {

const char* const CLAVE_CONEXIONES = "Software\\Castamar\\Mirasol\\conexiones";

// The icon store's entry of a connection, null when it has no icon there.
// The store is loaded while there is a main window to show it; without one
// the registry tells.
const EntradaIcono* iconoDe(const std::string& nombre) {
    if (!ventanaPrincipal())
        return nullptr;
    return BuscarIcono(nombre);
}

bool conIcono(const std::string& nombre) {
    if (iconoDe(nombre))
        return true;
    return ExisteClave({HKEY_CURRENT_USER, std::string(CLAVE_MIRASOL) + "\\iconos\\" + nombre, {}});
}

// The record's number and identity as the list shows them.
struct Fila {
    std::string telefono, identidad;
};
Fila leer(const std::string& nombre) {
    Fila f;
    if (!biblioteca().obtenerConexion)
        return f;
    std::string tel(512, ' '), id(512, ' '), clave(512, ' ');
    // The telephone text may be longer than 512 characters (a block for
    // international access): the library's own bound.
    tel.assign(MIRASOL_BUFFER_TELEFONO, ' ');
    if (biblioteca().obtenerConexion(nombre.c_str(), tel.data(), id.data(), clave.data()) != 1)
        return f;
    f.telefono = recortarBlancos(tel.data(), tel.size());
    f.identidad = recortarBlancos(id.data(), id.size());
    return f;
}

} // namespace

int TemaAyudaSelector(const QString& titulo) {
    // The topics of the menus that open each title: "Conectar" has its own,
    // the other commands on connections are those of the "Conexiones" menu,
    // the commands on icons those of the "Iconos" menu.
    if (titulo == QStringLiteral("Conectar"))
        return 2;
    if (titulo == QString::fromUtf8("Modificar conexión") ||
        titulo == QString::fromUtf8("Borrar conexión"))
        return 5;
    return 6;
}

std::vector<std::string> ConexionesParaTitulo(const QString& titulo) {
    std::vector<std::string> todas = ListarSubclaves(HKEY_CURRENT_USER, CLAVE_CONEXIONES);
    if (titulo == QStringLiteral("Conectar") || titulo == QString::fromUtf8("Modificar conexión"))
        return todas;
    // The country's predefined connections, read once for the whole list.
    std::unordered_set<std::string> predefinidas;
    for (const std::string& n : ListarPredefinidas())
        predefinidas.insert(platform::encoding::fold(n));
    std::vector<std::string> lista;
    for (const std::string& n : todas) {
        if (predefinidas.count(platform::encoding::fold(n)))
            continue;
        if (titulo == QStringLiteral("Crear icono") && conIcono(n))
            continue;
        if ((titulo == QStringLiteral("Modificar icono") ||
             titulo == QStringLiteral("Eliminar icono")) &&
            !conIcono(n))
            continue;
        lista.push_back(n);
    }
    return lista;
}

FormSelConexion::FormSelConexion(const QString& titulo, QWidget* padre)
    : DialogoConfiguracion(padre) {
    setObjectName(QStringLiteral("FormSelConexion"));
    setWindowTitle(titulo);
    AyudaConF1(this, TemaAyudaSelector(titulo));
    ListaConexiones = new QTreeWidget(this);
    ListaConexiones->setObjectName(QStringLiteral("ListaConexiones"));
    // No label leads to the list: a screen reader names it by the caption.
    ListaConexiones->setAccessibleName(titulo);
    ListaConexiones->setRootIsDecorated(false);
    ListaConexiones->setHeaderLabels({QString::fromUtf8("Conexión"), QStringLiteral("CPI"),
                                      QStringLiteral("Usuario"), QString::fromUtf8("Teléfono")});
    const int anchos[] = {2500, 1200, 1200, 900};
    for (int i = 0; i < 4; ++i)
        ListaConexiones->setColumnWidth(i, aPixeles(anchos[i]));
    ListaConexiones->setIconSize(QSize(16, 16));
    bool varias = titulo == QString::fromUtf8("Borrar conexión");
    ListaConexiones->setSelectionMode(varias ? QAbstractItemView::ExtendedSelection
                                             : QAbstractItemView::SingleSelection);
    ListaConexiones->setUniformRowHeights(true);
    // One small picture for every connection whose icon names the same file;
    // the entries go into the list together.
    std::unordered_map<std::string, QIcon> iconos;
    auto iconoPara = [&](const std::string& ruta) -> const QIcon& {
        auto [i, nuevo] = iconos.try_emplace(platform::encoding::fold(ruta));
        if (nuevo) {
            QPixmap p = ruta.empty() ? ImagenPorDefecto() : ImagenDeIconoCompartida(ruta);
            i->second = QIcon(p.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        return i->second;
    };
    QList<QTreeWidgetItem*> entradas;
    // The records' many reads share one read of the registry.
    std::optional<platform::registry::ReadSnapshot> lectura(std::in_place);
    for (const std::string& nombre : ConexionesParaTitulo(titulo)) {
        Fila f = leer(nombre);
        TelefonoDecodificado t = AnalizarTelefono(f.telefono);
        std::string numero = !t.especial ? t.numero : t.tipo == TIPO_ULTRAMAR ? t.numero : "";
        auto* e = new QTreeWidgetItem;
        entradas.append(e);
        // Shown with a visible replacement for a control character; chosen
        // by the name as it is stored (the item's data).
        e->setText(0, deMaquinaVisible(nombre));
        // The provider part (the whole identity when it has no "@", as the
        // connect workflow takes it) and the user part before the "@".
        size_t arroba = f.identidad.find('@');
        bool sinArroba = arroba == std::string::npos;
        e->setText(1, deMaquinaVisible(sinArroba ? f.identidad : f.identidad.substr(arroba + 1)));
        e->setText(2, sinArroba ? QString() : deMaquinaVisible(f.identidad.substr(0, arroba)));
        e->setText(3, deMaquinaVisible(numero));
        e->setData(0, Qt::UserRole, QByteArray::fromStdString(nombre));
        const EntradaIcono* i = iconoDe(nombre);
        e->setIcon(0, iconoPara(i ? RutaIcono(i->fichero) : std::string()));
    }
    lectura.reset();
    ListaConexiones->addTopLevelItems(entradas);
    cmdAceptar = CrearBoton(this, "cmdAceptar", "&Aceptar");
    cmdAceptar->setDefault(true);
    cmdAceptar->setEnabled(false);
    cmdCancelar = CrearBoton(this, "cmdCancelar", "&Cancelar");
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCancelar);
    auto* todo = new QVBoxLayout(this);
    todo->addWidget(ListaConexiones);
    todo->addLayout(botones);
    resize(aPixeles(2500 + 1200 + 1200 + 900 + 600), aPixeles(3600));
    connect(ListaConexiones, &QTreeWidget::itemSelectionChanged, this,
            [this] { cmdAceptar->setEnabled(!ListaConexiones->selectedItems().isEmpty()); });
    connect(ListaConexiones, &QTreeWidget::itemDoubleClicked, this, [this] { aceptar(); });
    connect(cmdAceptar, &QPushButton::clicked, this, [this] { aceptar(); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

void FormSelConexion::aceptar() {
    elegidas_.clear();
    for (int i = 0; i < ListaConexiones->topLevelItemCount(); ++i) {
        QTreeWidgetItem* e = ListaConexiones->topLevelItem(i);
        if (e->isSelected())
            elegidas_.push_back(e->data(0, Qt::UserRole).toByteArray().toStdString());
    }
    if (elegidas_.empty())
        return;
    accept();
}

std::string ElegirConexion(const QString& titulo) {
    FormSelConexion f(titulo, ventanaPrincipal());
    if (f.exec() != QDialog::Accepted)
        return {};
    const std::vector<std::string>& e = f.elegidas();
    if (e.size() == 1)
        return e.front();
    std::string r;
    for (const std::string& n : e) {
        r += n;
        r += '\0';
    }
    return r;
}

std::vector<std::string> SepararElegidas(const std::string& elegida) {
    std::vector<std::string> nombres;
    size_t i = 0;
    while (i < elegida.size()) {
        size_t fin = elegida.find('\0', i);
        if (fin == std::string::npos)
            fin = elegida.size();
        if (fin > i)
            nombres.push_back(elegida.substr(i, fin - i));
        i = fin + 1;
    }
    return nombres;
}

} // namespace cliente
