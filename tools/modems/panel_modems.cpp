/*
 * Runs the modem dialog over a working copy of the modems, lista_, and a map of ports whose device
 * was changed, enlaces_; accepting writes out both. The property fields belong to one entry at a
 * time, the one at actual_: recoger copies them into it and mostrar fills them from another, so
 * recoger must run before the list is read or the entry changes. rellenarPuertos rebuilds the
 * diagnostics page from the same list and map and ends in elegirPuerto. Asking a modem to identify
 * itself links its changed port at once; the other changes wait for guardar.
 */
#include "panel_modems.h"

#include "platform/encoding.h"
#include "qtadapter/text.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace fs = std::filesystem;
using platform::modem::QueryError;

namespace {

QString rutaAnfitrion(const fs::path& p) {
    return QString::fromStdString(p.string());
}

// Returns the pointer with its own type, so a widget can be created, named and assigned in one
// expression.
template <class W> W* conNombre(W* w, const char* nombre) {
    w->setObjectName(nombre);
    return w;
}

} // namespace

// Both pages are filled before the signals are connected, so the first mostrar and rellenarPuertos
// don't set off the handlers. Widgets created without a parent get one when they are added to a
// layout or a tab, and are destroyed with the dialog.
PanelModems::PanelModems(fs::path dispositivos) : dispositivos_(std::move(dispositivos)) {
    setObjectName("frmModems");
    setWindowTitle(QStringLiteral("Propiedades de Módems"));
    lista_ = modems::leerModems();

    auto* capa = new QVBoxLayout(this);
    hojas_ = conNombre(new QTabWidget, "tabModems");
    hojas_->setAccessibleName(QStringLiteral("Fichas de las propiedades de los módems"));
    capa->addWidget(hojas_);

    // ---- General
    auto* general = conNombre(new QWidget, "hojaGeneral");
    auto* capaGeneral = new QVBoxLayout(general);
    auto* lblLista =
        new QLabel(QStringLiteral("Los siguientes &módems están instalados en el equipo:"));
    capaGeneral->addWidget(lblLista);
    lstModems_ = conNombre(new QListWidget, "lstModems");
    lstModems_->setMinimumHeight(72);
    lblLista->setBuddy(lstModems_);
    capaGeneral->addWidget(lstModems_);
    auto* botonesLista = new QHBoxLayout;
    botonesLista->addStretch(1);
    auto* cmdAgregar = conNombre(new QPushButton(QStringLiteral("A&gregar")), "cmdAgregar");
    botonesLista->addWidget(cmdAgregar);
    cmdQuitar_ = conNombre(new QPushButton(QStringLiteral("&Quitar")), "cmdQuitar");
    botonesLista->addWidget(cmdQuitar_);
    capaGeneral->addLayout(botonesLista);

    auto* marco =
        conNombre(new QGroupBox(QStringLiteral("Propiedades del módem")), "fraPropiedades");
    fraPropiedades_ = marco;
    auto* formulario = new QFormLayout(marco);
    auto fila = [&](const QString& etiqueta, QWidget* campo) {
        auto* l = new QLabel(etiqueta);
        l->setBuddy(campo);
        formulario->addRow(l, campo);
    };
    txtNombre_ = conNombre(new QLineEdit, "txtNombre");
    txtNombre_->setMaxLength(127); // the dial-up device name's limit
    fila(QStringLiteral("&Nombre:"), txtNombre_);
    txtFabricante_ = conNombre(new QLineEdit, "txtFabricante");
    fila(QStringLiteral("&Fabricante:"), txtFabricante_);
    txtModelo_ = conNombre(new QLineEdit, "txtModelo");
    fila(QStringLiteral("M&odelo:"), txtModelo_);
    cmbPuerto_ = conNombre(new QComboBox, "cmbPuerto");
    for (const auto& p : modems::puertos())
        cmbPuerto_->addItem(qtadapter::fromMachine(p));
    fila(QStringLiteral("&Puerto:"), cmbPuerto_);
    cmbVelocidad_ = conNombre(new QComboBox, "cmbVelocidad");
    // The speed is stored as item data too; mostrar and recoger look it up by that number, not by
    // the text.
    for (uint32_t v : modems::velocidades())
        cmbVelocidad_->addItem(QString::number(v), v);
    fila(QStringLiteral("&Velocidad máxima:"), cmbVelocidad_);
    txtInicializacion_ = conNombre(new QLineEdit, "txtInicializacion");
    txtInicializacion_->setMaxLength(250);
    fila(QStringLiteral("&Configuración adicional:"), txtInicializacion_);
    chkRegistro_ =
        conNombre(new QCheckBox(QStringLiteral("&Registro: anotar cada llamada en modemlog.txt")),
                  "chkRegistro");
    formulario->addRow(chkRegistro_);
    capaGeneral->addWidget(marco);
    hojas_->addTab(general, QStringLiteral("General"));

    // ---- Diagnostics
    auto* diagnostico = conNombre(new QWidget, "hojaDiagnostico");
    auto* capaDiagnostico = new QVBoxLayout(diagnostico);
    auto* lblPuertos = new QLabel(QStringLiteral("Puertos del &equipo:"));
    capaDiagnostico->addWidget(lblPuertos);
    lstPuertos_ = conNombre(new QTreeWidget, "lstPuertos");
    lstPuertos_->setRootIsDecorated(false);
    lstPuertos_->setHeaderLabels(
        {QStringLiteral("Puerto"), QStringLiteral("Módem"), QStringLiteral("Dispositivo")});
    // Four ports: room for them and the header, the rest for the answers.
    lstPuertos_->setFixedHeight(lstPuertos_->fontMetrics().height() * 6 + 8);
    lblPuertos->setBuddy(lstPuertos_);
    capaDiagnostico->addWidget(lstPuertos_);
    auto* filaDispositivo = new QHBoxLayout;
    auto* lblDispositivo = new QLabel(QStringLiteral("&Dispositivo del puerto:"));
    filaDispositivo->addWidget(lblDispositivo);
    cmbDispositivo_ = conNombre(new QComboBox, "cmbDispositivo");
    lblDispositivo->setBuddy(cmbDispositivo_);
    filaDispositivo->addWidget(cmbDispositivo_, 1);
    capaDiagnostico->addLayout(filaDispositivo);
    auto* filaInformacion = new QHBoxLayout;
    filaInformacion->addStretch(1);
    cmdInformacion_ =
        conNombre(new QPushButton(QStringLiteral("&Más información...")), "cmdInformacion");
    filaInformacion->addWidget(cmdInformacion_);
    capaDiagnostico->addLayout(filaInformacion);
    lblDiagnostico_ = conNombre(new QLabel, "lblDiagnostico");
    lblDiagnostico_->setWordWrap(true);
    capaDiagnostico->addWidget(lblDiagnostico_);
    lstRespuestas_ = conNombre(new QTreeWidget, "lstRespuestas");
    lstRespuestas_->setAccessibleName(QStringLiteral("Respuestas del módem"));
    lstRespuestas_->setRootIsDecorated(false);
    lstRespuestas_->setHeaderLabels({QStringLiteral("Comando"), QStringLiteral("Respuesta")});
    // Room for several answers (more scroll), so that the panel, frame and
    // all, fits a 640 x 480 screen.
    lstRespuestas_->setMinimumHeight(lstRespuestas_->fontMetrics().height() * 9);
    capaDiagnostico->addWidget(lstRespuestas_, 1);
    hojas_->addTab(diagnostico, QStringLiteral("Diagnóstico"));

    auto* botones = new QDialogButtonBox;
    auto* aceptar = botones->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole);
    aceptar->setObjectName("cmdAceptar");
    aceptar->setDefault(true);
    botones->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole)
        ->setObjectName("cmdCancelar");
    capa->addWidget(botones);

    // Enter is "Aceptar" wherever the focus is, never one of the page's own
    // buttons.
    for (auto* b : {cmdAgregar, cmdQuitar_, cmdInformacion_})
        b->setAutoDefault(false);
    for (const auto& m : lista_)
        lstModems_->addItem(qtadapter::fromMachine(m.nombre));
    mostrar(lista_.empty() ? -1 : 0);
    rellenarPuertos();
    lstModems_->setFocus();

    // actual_ still names the modem being left, so recoger saves the fields into it before mostrar
    // overwrites them. In the other order the edits would be lost.
    connect(lstModems_, &QListWidget::currentRowChanged, this, [this](int fila) {
        if (fila == actual_)
            return;
        recoger();
        mostrar(fila);
    });
    // setText in mostrar arrives here too, so actual_ must already be the new index by then, or
    // the wrong row would be renamed. With actual_ at -1 item() gives null and nothing happens.
    connect(txtNombre_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (auto* item = lstModems_->item(actual_))
            item->setText(t);
    });
    connect(cmdAgregar, &QPushButton::clicked, this, &PanelModems::agregar);
    connect(cmdQuitar_, &QPushButton::clicked, this, &PanelModems::quitar);
    // The port table shows names and ports out of lista_, so edits still in the fields have to be
    // collected before it is rebuilt.
    connect(hojas_, &QTabWidget::currentChanged, this, [this] {
        recoger();
        rellenarPuertos();
    });
    connect(lstPuertos_, &QTreeWidget::currentItemChanged, this, [this] { elegirPuerto(); });
    // activated is emitted only for a choice by the user. The index changes that elegirPuerto
    // makes while refilling the box don't emit it, so they aren't recorded as a new device.
    connect(cmbDispositivo_, &QComboBox::activated, this, &PanelModems::elegirDispositivo);
    connect(cmdInformacion_, &QPushButton::clicked, this, &PanelModems::masInformacion);
    connect(botones, &QDialogButtonBox::accepted, this, [this] {
        if (guardar())
            accept();
    });
    // Cancelling discards lista_ and enlaces_, but a link that masInformacion has already made
    // stays.
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Makes `indice` the modem being edited. An index outside the list, such as -1 when it is empty,
// means none: the fields are disabled and actual_ becomes -1, which turns recoger into a no-op.
// The previous fields are not saved here; callers run recoger first where they matter.
void PanelModems::mostrar(int indice) {
    bool hay = indice >= 0 && indice < int(lista_.size());
    actual_ = hay ? indice : -1;
    fraPropiedades_->setEnabled(hay);
    cmdQuitar_->setEnabled(hay);
    if (!hay) {
        for (auto* e : {txtNombre_, txtFabricante_, txtModelo_, txtInicializacion_})
            e->clear();
        chkRegistro_->setChecked(false);
        return;
    }
    const modems::Modem& m = lista_[size_t(indice)];
    {
        QSignalBlocker bloqueo(lstModems_);
        lstModems_->setCurrentRow(indice);
    }
    txtNombre_->setText(qtadapter::fromMachine(m.nombre));
    // The name is what the dial-up networking knows the modem by: it is
    // chosen when the modem is added and stays.
    txtNombre_->setEnabled(m.clave.empty());
    txtFabricante_->setText(qtadapter::fromMachine(m.fabricante));
    txtModelo_->setText(qtadapter::fromMachine(m.modelo));
    int puerto = cmbPuerto_->findText(qtadapter::fromMachine(m.puerto), Qt::MatchFixedString);
    // A stored port outside COM1..COM4 is added to the box, so that recoger reads the same value
    // back instead of replacing it. An empty port leaves the index at -1, which reads back as
    // empty text.
    if (puerto < 0 && !m.puerto.empty()) {
        cmbPuerto_->addItem(qtadapter::fromMachine(m.puerto));
        puerto = cmbPuerto_->count() - 1;
    }
    cmbPuerto_->setCurrentIndex(puerto);
    int velocidad = cmbVelocidad_->findData(m.velocidad);
    // The same for a speed that isn't offered: with the ten standard entries, a stored 28800 is
    // appended at index 10 and selected there.
    if (velocidad < 0) {
        cmbVelocidad_->addItem(QString::number(m.velocidad), m.velocidad);
        velocidad = cmbVelocidad_->count() - 1;
    }
    cmbVelocidad_->setCurrentIndex(velocidad);
    txtInicializacion_->setText(qtadapter::fromMachine(m.inicializacion));
    chkRegistro_->setChecked(m.registro);
}

void PanelModems::recoger() {
    if (actual_ < 0 || actual_ >= int(lista_.size()))
        return;
    modems::Modem& m = lista_[size_t(actual_)];
    m.nombre = qtadapter::toMachine(txtNombre_->text().trimmed());
    m.fabricante = qtadapter::toMachine(txtFabricante_->text());
    m.modelo = qtadapter::toMachine(txtModelo_->text());
    m.puerto = qtadapter::toMachine(cmbPuerto_->currentText());
    m.velocidad = cmbVelocidad_->currentData().toUInt();
    // The modem driver puts "AT" in front itself.
    QString init = txtInicializacion_->text().trimmed();
    // Removes one leading AT in any case: "at &F" is stored as "&F", while "S0=1" stays as typed.
    if (init.startsWith(QStringLiteral("AT"), Qt::CaseInsensitive))
        init = init.mid(2).trimmed();
    m.inicializacion = qtadapter::toMachine(init);
    m.registro = chkRegistro_->isChecked();
}

void PanelModems::agregar() {
    // Must come first: nombreNuevo and the port search below read lista_, and mostrar will
    // overwrite the fields.
    recoger();
    // The empty clave marks the modem as new: mostrar leaves its name editable, and guardarModems
    // gives it a key.
    modems::Modem m;
    m.nombre = modems::nombreNuevo(lista_);
    // The first port no modem is on.
    std::set<std::string> usados;
    for (const auto& otro : lista_)
        usados.insert(platform::encoding::fold(otro.puerto));
    for (const auto& p : modems::puertos())
        if (!usados.count(p)) {
            m.puerto = p;
            break;
        }
    lista_.push_back(m);
    // Row and list index must stay equal, since mostrar uses one number for both; that is why the
    // item is appended just as the entry is.
    lstModems_->addItem(qtadapter::fromMachine(m.nombre));
    mostrar(int(lista_.size()) - 1);
    txtNombre_->setFocus();
    txtNombre_->selectAll();
}

void PanelModems::quitar() {
    if (actual_ < 0 || actual_ >= int(lista_.size()))
        return;
    int quitado = actual_;
    lista_.erase(lista_.begin() + quitado);
    // The fields still hold the removed modem. With actual_ at -1, recoger can't write them into
    // the modem that has moved into its place.
    actual_ = -1;
    {
        // Taking the row out changes the current one, and the handler would answer that in the
        // middle of the removal. takeItem gives up ownership of the item, hence the delete.
        QSignalBlocker bloqueo(lstModems_);
        delete lstModems_->takeItem(quitado);
    }
    // Shows the modem that moved up, or else the new last one: removing index 2 of three shows 1,
    // and removing the only modem gives -1.
    mostrar(std::min(quitado, int(lista_.size()) - 1));
}

// When two modems share a port, the first in the list wins. The pointer leads into lista_, so it
// must not be kept once a modem is added or removed.
const modems::Modem* PanelModems::modemEnPuerto(const std::string& puerto) const {
    for (const auto& m : lista_)
        if (platform::encoding::fold(m.puerto) == platform::encoding::fold(puerto))
            return &m;
    return nullptr;
}

// A device chosen in the dialog goes before the existing link, so the page shows what accepting
// would set up.
std::optional<fs::path> PanelModems::dispositivoDe(const std::string& puerto) const {
    auto elegido = enlaces_.find(puerto);
    if (elegido != enlaces_.end())
        return elegido->second;
    return modems::destinoPuerto(puerto);
}

void PanelModems::rellenarPuertos() {
    // Kept as text, because clear() destroys the items.
    QString elegido = lstPuertos_->currentItem() ? lstPuertos_->currentItem()->text(0) : "";
    // Blocks currentItemChanged while the tree is emptied and refilled; elegirPuerto then runs
    // once, from the call at the end.
    QSignalBlocker bloqueo(lstPuertos_);
    lstPuertos_->clear();
    for (const auto& p : modems::puertos()) {
        const modems::Modem* m = modemEnPuerto(p);
        auto destino = dispositivoDe(p);
        auto* item = new QTreeWidgetItem(
            lstPuertos_, {qtadapter::fromMachine(p),
                          m ? qtadapter::fromMachine(m->nombre) : QStringLiteral("(ninguno)"),
                          destino ? rutaAnfitrion(*destino) : QStringLiteral("(sin conectar)")});
        // The constructor has already appended the item, so a count of 1 means the first row,
        // which is chosen when nothing was selected before.
        if (item->text(0) == elegido ||
            (elegido.isEmpty() && lstPuertos_->topLevelItemCount() == 1))
            lstPuertos_->setCurrentItem(item);
    }
    for (int c = 0; c < lstPuertos_->columnCount(); ++c)
        lstPuertos_->resizeColumnToContents(c);
    elegirPuerto();
}

void PanelModems::elegirPuerto() {
    auto* item = lstPuertos_->currentItem();
    cmbDispositivo_->clear();
    // Any answers listed came from an earlier inquiry and may belong to another port, so they go
    // whenever the page is refilled.
    lstRespuestas_->clear();
    lblDiagnostico_->clear();
    cmbDispositivo_->setEnabled(item);
    cmdInformacion_->setEnabled(false);
    if (!item)
        return;
    std::string puerto = qtadapter::toMachine(item->text(0));
    auto destino = dispositivoDe(puerto);
    auto dispositivos = modems::dispositivosSerie(dispositivos_);
    // A link may lead to a device that isn't found now, such as an unplugged USB adapter. It is
    // put first in the list so that the current setting can still be shown and selected.
    if (destino &&
        std::find(dispositivos.begin(), dispositivos.end(), *destino) == dispositivos.end())
        dispositivos.insert(dispositivos.begin(), *destino);
    // This entry carries no data, so elegirDispositivo gets an empty path from it and changes
    // nothing.
    if (!destino)
        cmbDispositivo_->addItem(QStringLiteral("(sin conectar)"));
    for (const auto& d : dispositivos)
        cmbDispositivo_->addItem(rutaAnfitrion(d), rutaAnfitrion(d));
    if (destino)
        cmbDispositivo_->setCurrentIndex(cmbDispositivo_->findData(rutaAnfitrion(*destino)));
    cmdInformacion_->setEnabled(modemEnPuerto(puerto) && destino);
    if (!modemEnPuerto(puerto))
        lblDiagnostico_->setText(QStringLiteral("No hay ningún módem instalado en este puerto."));
}

void PanelModems::elegirDispositivo(int indice) {
    auto* item = lstPuertos_->currentItem();
    QString ruta = cmbDispositivo_->itemData(indice).toString();
    if (!item || ruta.isEmpty())
        return;
    // Only noted for now; the link on disk changes in masInformacion or guardar. The refill that
    // follows shows the new path in the table.
    enlaces_[qtadapter::toMachine(item->text(0))] = fs::path(ruta.toStdString());
    rellenarPuertos();
}

void PanelModems::masInformacion() {
    // The inquiry uses the port and speed in lista_, so edits on the General page have to be in it
    // first.
    recoger();
    auto* item = lstPuertos_->currentItem();
    if (!item)
        return;
    std::string puerto = qtadapter::toMachine(item->text(0));
    const modems::Modem* m = modemEnPuerto(puerto);
    if (!m)
        return;
    // Only a port is ever opened, never a device by its own path: a device
    // chosen for the port is linked to it before it is asked (and stays
    // linked, since it is in use from then on).
    auto elegido = enlaces_.find(puerto);
    if (elegido != enlaces_.end()) {
        if (!modems::enlazarPuerto(puerto, elegido->second)) {
            lblDiagnostico_->setText(
                QStringLiteral("No se ha podido conectar el puerto %1 a %2.")
                    .arg(qtadapter::fromMachine(puerto), rutaAnfitrion(elegido->second)));
            return;
        }
        // The link now exists, so dispositivoDe finds the device by reading it and guardar needn't
        // make it again.
        enlaces_.erase(elegido);
    }
    std::string destino = puerto;

    lstRespuestas_->clear();
    lblDiagnostico_->setText(QStringLiteral("Comunicándose con el módem..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // identificar blocks this thread, so the event loop could not draw the message in time;
    // repaint draws it at once.
    lblDiagnostico_->repaint();
    std::vector<platform::modem::Answer> respuestas;
    QueryError error = modems::identificar(destino, m->velocidad, &respuestas);
    QApplication::restoreOverrideCursor();

    QString p = qtadapter::fromMachine(puerto);
    // Each error leaves its message and returns with the answer list empty; only None goes on to
    // fill it.
    switch (error) {
    case QueryError::PortNotFound:
        lblDiagnostico_->setText(
            QStringLiteral("El puerto %1 no está conectado a ningún dispositivo.").arg(p));
        return;
    case QueryError::PortInUse:
        lblDiagnostico_->setText(QStringLiteral("El puerto %1 está siendo utilizado por otro "
                                                "programa. Cuelgue antes la llamada en curso.")
                                     .arg(p));
        return;
    case QueryError::PortFailed:
        lblDiagnostico_->setText(QStringLiteral("No se ha podido abrir el puerto %1.").arg(p));
        return;
    case QueryError::Silent:
        lblDiagnostico_->setText(QStringLiteral("El módem no responde. Compruebe que está "
                                                "encendido y conectado al puerto %1.")
                                     .arg(p));
        return;
    case QueryError::None:
        break;
    }
    lblDiagnostico_->setText(QStringLiteral("%1 en %2, a %3 bps.")
                                 .arg(qtadapter::fromMachine(m->nombre), p)
                                 .arg(m->velocidad));
    for (const auto& r : respuestas) {
        QStringList lineas;
        for (const auto& l : r.lines)
            lineas << qtadapter::fromMachine(l);
        // A refused command keeps whatever lines the modem sent and gets ERROR after them, which
        // tells it apart from one that was not answered.
        if (r.answered && !r.ok)
            lineas << QStringLiteral("ERROR");
        if (!r.answered)
            lineas << QStringLiteral("(sin respuesta)");
        // A command answered with success but no text still gets one blank row; without it the
        // loop below would leave it out of the table.
        if (lineas.isEmpty())
            lineas << QString();
        // The command appears only beside its first line: two lines in answer to I3 give a row
        // with "ATI3" and a second with an empty first cell.
        for (int i = 0; i < lineas.size(); ++i)
            new QTreeWidgetItem(
                lstRespuestas_,
                {i == 0 ? qtadapter::fromMachine("AT" + r.command) : QString(), lineas[i]});
    }
    lstRespuestas_->resizeColumnToContents(0);
}

bool PanelModems::guardar() {
    recoger();
    std::set<std::string> nombres;
    for (size_t i = 0; i < lista_.size(); ++i) {
        // insert().second is false for a folded name already seen, so of two modems with the same
        // name the later one is brought up to be corrected. Nothing has been written at this
        // point.
        if (lista_[i].nombre.empty() ||
            !nombres.insert(platform::encoding::fold(lista_[i].nombre)).second) {
            hojas_->setCurrentIndex(0);
            mostrar(int(i));
            QMessageBox::warning(this, windowTitle(),
                                 QStringLiteral("Cada módem necesita un nombre propio."));
            return false;
        }
    }
    // New modems get their keys written back into lista_, so accepting again after a failed link
    // updates those keys instead of adding the modems twice.
    bool ok = modems::guardarModems(lista_);
    for (const auto& [puerto, dispositivo] : enlaces_)
        ok = modems::enlazarPuerto(puerto, dispositivo) && ok;
    if (!ok) {
        QMessageBox::critical(this, windowTitle(),
                              QStringLiteral("No se han podido guardar los módems."));
        return false;
    }
    // Reached only when everything was stored; after a failure the choices stay, and the next
    // attempt makes the links again.
    enlaces_.clear();
    return true;
}
