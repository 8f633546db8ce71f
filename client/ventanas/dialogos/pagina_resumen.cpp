// The "Resumen" page of the session-log viewer. Lengths are twips.
#include "dialogos/pagina_resumen.h"

#include "comun/textos_interfaz.h"
#include "comun/twips.h"
#include "comun/ventanas_qt.h"
#include "dialogos/frm_presupuesto.h"
#include "dialogos/frm_tarifa.h"
#include "dialogos/grafico_dias.h"
#include "nucleo/libreria.h"
#include "nucleo/mensajes.h"
#include "nucleo/ventanas.h"
#include "platform/files.h"
#include "platform/interaction.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstring>
#include <filesystem>

namespace cliente {
namespace {

namespace pf = platform::files;
namespace pi = platform::interaction;

// Indexed by month minus one, so callers must hold a month from 1 to 12: March is MESES[2].
const char* const MESES[] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                             "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};

// The order must match the header labels set in the constructor. COLUMNAS stays last because it is
// the column count that ends the loops, and those over the right-aligned figures start at
// LLAMADAS.
enum Columna { CONEXION, LLAMADAS, SIN_FIN, TIEMPO, MAS_LARGA, COSTE, COLUMNAS };

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// "h:mm:ss", as the command line's table writes a line time.
QString duracion(uint64_t s) {
    // Hours are neither padded nor wrapped into days: 3725 seconds give "1:02:05" and 90000 give
    // "25:00:00".
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString importe(sesion::Importe i, const std::string& moneda) {
    QString t = QString::fromStdString(sesion::textoImporte(i, 2, ','));
    // An empty currency leaves the bare figure, without a trailing space.
    return moneda.empty() ? t : t + QLatin1Char(' ') + deMaquinaVisible(moneda);
}

int diasDelMes(int anio, int mes) {
    // The length is the distance between the first of this month and the first of the next, so
    // leap years need no case here: from 1 February to 1 March 2024 there are 29 days. December
    // has to step into January of the following year.
    int primero = sesion::numeroDia(anio, mes, 1);
    sesion::Fecha siguiente =
        mes == 12 ? sesion::Fecha{anio + 1, 1, 1} : sesion::Fecha{anio, mes + 1, 1};
    return sesion::numeroDia(siguiente.anio, siguiente.mes, 1) - primero;
}

// A label naming the control after it: its access key moves to that control.
QLabel* etiqueta(const char* nombre, const char* texto, QWidget* control, QWidget* padre) {
    auto* l = new QLabel(u(texto), padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setBuddy(control);
    return l;
}

QPushButton* boton(const char* nombre, const char* texto, const char* accesible, QWidget* padre) {
    auto* b = new QPushButton(u(texto), padre);
    b->setObjectName(QString::fromLatin1(nombre));
    // The accessible name is given apart from the caption, which carries the access key mark and
    // the dots.
    b->setAccessibleName(u(accesible));
    // Qt makes push buttons inside a dialog auto-default; without this, Enter pressed in another
    // control could press one of them.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Builds the controls, their layout and their connections, but reads nothing: the list stays empty
// and cuentas_ unset until refrescar runs.
PaginaResumen::PaginaResumen(QWidget* padre) : QWidget(padre) {
    setObjectName(QStringLiteral("HojaResumen"));

    ComboMes = new QComboBox(this);
    ComboMes->setObjectName(QStringLiteral("ComboMes"));
    ComboMes->setAccessibleName(QStringLiteral("Mes"));
    ComboMes->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The label comes after the combo box because etiqueta needs the control that its access key
    // moves to.
    lblMes = etiqueta("lblMes", "&Mes:", ComboMes, this);

    ListaTotales = new QTreeWidget(this);
    ListaTotales->setObjectName(QStringLiteral("ListaTotales"));
    ListaTotales->setAccessibleName(u("Totales del mes por conexión"));
    ListaTotales->setRootIsDecorated(false);
    ListaTotales->setAllColumnsShowFocus(true);
    ListaTotales->setUniformRowHeights(true);
    ListaTotales->setSelectionMode(QAbstractItemView::SingleSelection);
    ListaTotales->setHeaderLabels({u("Conexión"), QStringLiteral("Llamadas"),
                                   QStringLiteral("Sin fin"), QStringLiteral("Tiempo"),
                                   u("Más larga"), QStringLiteral("Coste")});
    ListaTotales->header()->setSectionsMovable(false);
    // Otherwise the last section, the cost, would also stretch and share the spare width meant for
    // the connection's name.
    ListaTotales->header()->setStretchLastSection(false);
    ListaTotales->header()->setSectionResizeMode(CONEXION, QHeaderView::Stretch);
    for (int c = LLAMADAS; c < COLUMNAS; ++c) {
        ListaTotales->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        ListaTotales->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }

    Grafico = new GraficoDias(this);
    Grafico->setObjectName(QStringLiteral("Grafico"));
    Grafico->setAccessibleName(u("Tiempo de línea por día"));
    lblGrafico = new QLabel(this);
    lblGrafico->setObjectName(QStringLiteral("lblGrafico"));

    lblAviso = new QLabel(this);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    cmdTarifa = boton("cmdTarifa", "&Tarifa...", "Tarifa", this);
    cmdPresupuesto = boton("cmdPresupuesto", "&Presupuesto...", "Presupuesto", this);
    cmdExportar = boton("cmdExportar", "E&xportar...", "Exportar", this);

    const int margen = aPixeles(90), hueco = aPixeles(60);
    auto* arriba = new QHBoxLayout;
    arriba->setSpacing(hueco);
    arriba->addWidget(lblMes);
    arriba->addWidget(ComboMes);
    arriba->addStretch(1);
    auto* abajo = new QHBoxLayout;
    abajo->setSpacing(hueco);
    abajo->addWidget(lblAviso, 1);
    abajo->addWidget(cmdTarifa);
    abajo->addWidget(cmdPresupuesto);
    abajo->addWidget(cmdExportar);
    auto* todo = new QVBoxLayout(this);
    todo->setContentsMargins(margen, margen, margen, margen);
    todo->setSpacing(hueco);
    todo->addLayout(arriba);
    // The list and the chart share the spare height one to two.
    todo->addWidget(ListaTotales, 1);
    todo->addWidget(lblGrafico);
    todo->addWidget(Grafico, 2);
    todo->addLayout(abajo);

    setTabOrder(ComboMes, ListaTotales);
    setTabOrder(ListaTotales, cmdTarifa);
    setTabOrder(cmdTarifa, cmdPresupuesto);
    setTabOrder(cmdPresupuesto, cmdExportar);

    connect(ComboMes, &QComboBox::currentIndexChanged, this, &PaginaResumen::elegirMes);
    connect(ListaTotales, &QTreeWidget::itemSelectionChanged, this, &PaginaResumen::mostrarGrafico);
    // Activating a row is a shortcut for the tariff button and follows its state, so the total
    // row, for which mostrarGrafico disables the button, opens nothing.
    connect(ListaTotales, &QTreeWidget::itemActivated, this, [this] {
        if (cmdTarifa->isEnabled())
            abrirTarifa();
    });
    connect(cmdTarifa, &QPushButton::clicked, this, &PaginaResumen::abrirTarifa);
    connect(cmdPresupuesto, &QPushButton::clicked, this, &PaginaResumen::abrirPresupuesto);
    connect(cmdExportar, &QPushButton::clicked, this, &PaginaResumen::exportar);

    // The page starts on today's month. llenarMeses compares these two fields with the months it
    // finds, so they need a value before the first reading.
    sesion::Fecha hoy = sesion::fechaDe(sesion::hoy());
    anio_ = hoy.anio;
    mes_ = hoy.mes;
}

// ---- reading the log

PaginaResumen::Firma PaginaResumen::firmaActual() const {
    // A log that cannot be opened gives the default value. Two such results compare equal, so a
    // log that stays absent is not read again and again.
    Firma f;
    std::string ruta = sesion::rutaDiario(biblioteca());
    pf::File fichero =
        pf::open(ruta, pf::READ, pf::SHARE_READ_WRITE, pf::Disposition::OpenExisting);
    if (!fichero.isOpen())
        return f;
    f.existe = true;
    unsigned char cabecera[12] = {};
    // The twelve bytes are three little-endian 32-bit numbers, put together byte by byte whatever
    // the machine's order: 01 02 00 00 gives 513. A shorter file leaves them at zero.
    if (fichero.readAt(cabecera, sizeof cabecera, 0) == sizeof cabecera)
        for (size_t i = 0; i < 3; ++i)
            f.cabecera[i] = uint32_t(cabecera[4 * i]) | uint32_t(cabecera[4 * i + 1]) << 8 |
                            uint32_t(cabecera[4 * i + 2]) << 16 |
                            uint32_t(cabecera[4 * i + 3]) << 24;
    // A line written over the oldest of a full ring within the header's
    // same numbers (a whole turn of the ring) still changes the file's time.
    if (auto host = pf::toHost(ruta)) {
        std::error_code e;
        // The overload with an error code does not throw for a file system error; when the time
        // cannot be had, it stays zero and the header alone tells the states apart.
        auto escrito = std::filesystem::last_write_time(*host, e);
        if (!e)
            f.escrito = escrito.time_since_epoch().count();
    }
    return f;
}

// Ties the page together: compares signatures, sums the log, then rebuilds the month chooser, the
// list and the chart. A call that finds the signature unchanged leaves all of them as they are,
// unless forced.
void PaginaResumen::refrescar(bool siempre) {
    // Taken before the log is summed, so a line written during the pass makes the next signature
    // differ and is picked up then. Taken afterwards, it could hide that line until another write.
    Firma ahora = firmaActual();
    if (!siempre && firma_ && *firma_ == ahora)
        return;
    int anterior = PunteroPantalla();
    FijarPunteroPantalla(PUNTERO_FLECHA_ESPERA);
    sesion::Cuentas cuentas;
    std::string error;
    error_.clear();
    if (!sesion::sumarDiario(sesion::rutaDiario(biblioteca()), cuentas, &error))
        error_ = error;
    // Accounts and signature are replaced even when the reading failed. The page then shows what
    // was summed along with the error, and does not try again until the file changes or the call
    // is forced.
    cuentas_.emplace(std::move(cuentas));
    firma_ = ahora;
    ++lecturas_;
    // This order matters: llenarMeses settles anio_ and mes_, which mostrarMes then reads, and
    // both use cuentas_ without checking it.
    llenarMeses();
    mostrarMes();
    FijarPunteroPantalla(anterior);
}

// The months the log holds, this month first and then the others from the
// newest; the month shown stays chosen while the log holds it.
void PaginaResumen::llenarMeses() {
    sesion::Fecha hoy = sesion::fechaDe(sesion::hoy());
    std::vector<sesion::Fecha> meses = cuentas_->meses();
    // A month travels as year * 100 + month, so March 2024 is 202403, and dividing by 100 gives
    // back 2024 and 3. This month is put first even without calls, and the loop skips it so that
    // it is not listed twice.
    std::vector<int> claves = {hoy.anio * 100 + hoy.mes};
    for (auto it = meses.rbegin(); it != meses.rend(); ++it)
        if (it->anio * 100 + it->mes != claves.front())
            claves.push_back(it->anio * 100 + it->mes);
    // Clearing and filling the combo box emits currentIndexChanged. The flag makes elegirMes
    // ignore those signals, which would otherwise change anio_ and mes_ in the middle of the
    // search for the month shown.
    llenando_ = true;
    ComboMes->clear();
    // Index 0, this month, is the fallback when the month shown is no longer in the log.
    int elegido = 0;
    for (size_t i = 0; i < claves.size(); ++i) {
        int a = claves[i] / 100, m = claves[i] % 100;
        ComboMes->addItem(u(MESES[m - 1]) + QStringLiteral(" de ") + QString::number(a), claves[i]);
        if (a == anio_ && m == mes_)
            elegido = static_cast<int>(i);
    }
    ComboMes->setCurrentIndex(elegido);
    llenando_ = false;
    // Written back because the fallback may have changed the month.
    anio_ = claves[size_t(elegido)] / 100;
    mes_ = claves[size_t(elegido)] % 100;
}

void PaginaResumen::elegirMes(int indice) {
    // The index is -1 when the combo box has no current entry.
    if (llenando_ || indice < 0)
        return;
    int clave = ComboMes->itemData(indice).toInt();
    anio_ = clave / 100;
    mes_ = clave % 100;
    mostrarMes();
}

// ---- the month shown

void PaginaResumen::mostrarMes() {
    // The connection chosen stays chosen while the month has its calls; the
    // total is chosen otherwise.
    std::string antes = conexionElegida();
    // The rows carry the selection, so the choice had to be read before they go.
    ListaTotales->clear();
    int32_t desde = sesion::numeroDia(anio_, mes_, 1);
    // The last day is part of the range, hence the minus one: a month of 31 days runs from desde
    // to desde + 30.
    auto filas = cuentas_->filas(sesion::Periodo::MES, desde, desde + diasDelMes(anio_, mes_) - 1);

    auto anadir = [this](const QString& nombre, const sesion::Totales& t,
                         const std::optional<std::string>& moneda) {
        auto* e = new QTreeWidgetItem(ListaTotales);
        e->setText(CONEXION, nombre);
        e->setText(LLAMADAS, QString::number(t.llamadas));
        e->setText(SIN_FIN, QString::number(t.sinFin));
        e->setText(TIEMPO, duracion(t.segundos));
        e->setText(MAS_LARGA, duracion(t.masLarga));
        // No currency at all leaves the cell blank, while an empty currency text still shows the
        // figure. The total row relies on the first case when currencies are mixed.
        if (t.coste && moneda)
            e->setText(COSTE, importe(*t.coste, *moneda));
        for (int c = LLAMADAS; c < COLUMNAS; ++c)
            e->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        return e;
    };
    sesion::Totales total;
    std::optional<std::string> monedaTotal; // the one currency of every cost
    bool mezcla = false;
    QTreeWidgetItem* elegir = nullptr;
    for (const sesion::Fila& f : filas) {
        std::string moneda = cuentas_->moneda(f.conexion);
        QTreeWidgetItem* e = anadir(deMaquinaVisible(f.conexion), f.totales, moneda);
        // Keeps the name's original bytes, since the visible text has been converted for display.
        // conexionElegida returns these bytes, and they are what the accounts and the tariff
        // dialog are asked with.
        e->setData(CONEXION, Qt::UserRole, QByteArray::fromStdString(f.conexion));
        if (!antes.empty() && f.conexion == antes)
            elegir = e;
        total.sumar(f.totales);
        if (f.totales.coste) {
            // Only rows with a cost take part. Costs in EUR, USD and EUR set mezcla at the second
            // row, and it stays set although the last currency matches the first.
            mezcla = mezcla || (monedaTotal && *monedaTotal != moneda);
            monedaTotal = moneda;
        }
    }
    if (mezcla)
        monedaTotal.reset();
    // This row gets no UserRole data, which is how conexionElegida comes to return an empty name
    // for it.
    QTreeWidgetItem* fila = anadir(QStringLiteral("Total"), total, monedaTotal);
    QFont negrita = fila->font(CONEXION);
    negrita.setBold(true);
    for (int c = 0; c < COLUMNAS; ++c)
        fila->setFont(c, negrita);
    ListaTotales->setCurrentItem(elegir ? elegir : fila);

    // A reading error takes precedence over the count of unrecognised lines, as there is one label
    // for both.
    if (!error_.empty())
        lblAviso->setText(deMaquinaVisible(error_));
    else if (cuentas_->noReconocidas() > 0)
        lblAviso->setText(u("líneas no reconocidas: ") +
                          QString::number(cuentas_->noReconocidas()));
    else
        lblAviso->clear();
    // The total row is not in filas, so a month without calls has nothing to export.
    Habilitar(cmdExportar, !filas.empty());
    mostrarGrafico();
}

std::string PaginaResumen::conexionElegida() const {
    auto elegidas = ListaTotales->selectedItems();
    if (elegidas.isEmpty())
        return {};
    return elegidas.front()->data(CONEXION, Qt::UserRole).toByteArray().toStdString();
}

// The bars of the connection chosen in the list, of every one for the total.
void PaginaResumen::mostrarGrafico() {
    // Selection signals can arrive before the first reading.
    if (!cuentas_)
        return;
    std::string conexion = conexionElegida();
    Grafico->fijarDias(
        cuentas_->segundosPorDia(anio_, mes_, conexion.empty() ? nullptr : &conexion));
    lblGrafico->setText(
        u("Tiempo de línea por día: ") +
        (conexion.empty() ? QStringLiteral("todas las conexiones") : deMaquinaVisible(conexion)));
    // A tariff belongs to one connection, so the total row offers none.
    Habilitar(cmdTarifa, !conexion.empty());
}

// ---- commands

std::string PaginaResumen::csvDelMes() const {
    // Before the first reading the result is the CSV of an empty list of rows.
    if (!cuentas_)
        return sesion::csv({});
    int32_t desde = sesion::numeroDia(anio_, mes_, 1);
    return sesion::csv(
        cuentas_->filas(sesion::Periodo::MES, desde, desde + diasDelMes(anio_, mes_) - 1));
}

void PaginaResumen::exportar() {
    pi::OpenFileRequest peticion;
    peticion.owner = ventanas().propietario();
    peticion.kind = pi::FileDialogKind::Save;
    peticion.flags = pi::OFN_OVERWRITEPROMPT | pi::OFN_PATHMUSTEXIST;
    peticion.defaultExtension = "csv";
    peticion.filter = "Texto separado por comas (*.csv)|*.csv|Todos los archivos (*.*)|*.*";
    char nombre[32];
    // For March 2024 the proposed name is "llamadas-2024-03.csv".
    std::snprintf(nombre, sizeof nombre, "llamadas-%04d-%02d.csv", anio_, mes_);
    peticion.fileName = nombre;
    int anterior = PunteroPantalla();
    FijarPunteroPantalla(PUNTERO_PROHIBIDO);
    std::optional<std::string> ruta = pi::openFile(peticion);
    FijarPunteroPantalla(anterior);
    if (!ruta)
        return;
    std::string texto = csvDelMes();
    pf::File fichero = pf::open(*ruta, pf::WRITE, pf::SHARE_READ, pf::Disposition::CreateAlways);
    // A short write counts as a failure, just like a file that did not open.
    bool escrito =
        fichero.isOpen() && fichero.writeAt(texto.data(), texto.size(), 0) == int64_t(texto.size());
    // close stands first so that it runs even after a failed write, and its own failure is
    // reported too.
    if (!fichero.close() || !escrito)
        MensajeError(lineas({"No se ha podido escribir el fichero", ruta->c_str()}));
}

void PaginaResumen::abrirTarifa() {
    std::string conexion = conexionElegida();
    if (conexion.empty())
        return;
    frmTarifa dialogo(conexion, window());
    // The signature covers only the log file, so the costs are brought up to date by a forced
    // reading.
    if (dialogo.exec() == QDialog::Accepted)
        refrescar(true);
}

void PaginaResumen::abrirPresupuesto() {
    // Without a reading yet, the dialog gets an empty currency.
    frmPresupuesto dialogo(cuentas_ ? cuentas_->monedaComun() : std::string(), window());
    dialogo.exec();
}

} // namespace cliente
