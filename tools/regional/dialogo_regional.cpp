/*
 * Builds the form, fills its lists from the regional tables and the installed countries, and
 * selects the entries that match the settings just read. Those settings stay in leido_, which
 * decides the first selection, supplies month names that belong to no offered language, and is the
 * base onto which guardar() lays the user's choices. Registry texts pass through fromMachine() and
 * toMachine(), while the built-in tables are UTF-8. Choosing a country may change the language,
 * which in turn refreshes the examples. Accepting closes the dialog only once the settings have
 * been written.
 */
#include "dialogo_regional.h"

#include "paises_mundo.h"
#include "platform/encoding.h"
#include "qtadapter/text.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Item data of the country list: the calling code and the country's name.
constexpr int ROL_CODIGO = Qt::UserRole;
constexpr int ROL_NOMBRE = Qt::UserRole + 1;

// The two-argument arg() fills both places in one pass, so a percent sequence inside a country's
// name is left as it is.
QString etiquetaPais(const QString& nombre, const QString& codigo) {
    return QStringLiteral("%1 (+%2)").arg(nombre, codigo);
}

// "hh:mm:ss tt" in Qt's terms: "tt" is the morning/afternoon mark.
QString formatoQt(QString formato) {
    // In Qt the mark also makes "h" and "hh" count to twelve: at 15:04:05, "hh:mm:ss tt" shows the
    // hour as 03. The "HH" and "H" formats offered have no "tt" and pass unchanged.
    return formato.replace(QStringLiteral("tt"), QStringLiteral("AP"));
}

} // namespace

DialogoRegional::DialogoRegional() {
    setObjectName("frmRegional");
    setWindowTitle(QStringLiteral("Propiedades de Configuración regional"));
    leido_ = regional::leerRegional();

    // The widgets below are created without a parent. Adding them to a layout hands them to the
    // dialog or its group boxes, which delete them, so the member pointers own nothing.
    auto* capa = new QVBoxLayout(this);

    auto* fraPais = new QGroupBox(QStringLiteral("País"));
    fraPais->setObjectName("fraPais");
    auto* capaPais = new QVBoxLayout(fraPais);
    auto* lblPais = new QLabel(QStringLiteral("&Ubicación del equipo:"));
    capaPais->addWidget(lblPais);
    cmbPais_ = new QComboBox;
    cmbPais_->setObjectName("cmbPais");
    cmbPais_->setMaxVisibleItems(16);
    lblPais->setBuddy(cmbPais_);
    capaPais->addWidget(cmbPais_);
    auto* lblNota = new QLabel(QStringLiteral(
        "Los primeros países de la lista, con su bandera, son aquellos en los que está instalado "
        "Mirasol."));
    lblNota->setObjectName("lblNota");
    lblNota->setWordWrap(true);
    capaPais->addWidget(lblNota);
    capa->addWidget(fraPais);

    auto* fraFormatos = new QGroupBox(QStringLiteral("Fecha y hora"));
    fraFormatos->setObjectName("fraFormatos");
    auto* formulario = new QFormLayout(fraFormatos);
    cmbIdioma_ = new QComboBox;
    cmbIdioma_->setObjectName("cmbIdioma");
    for (const auto& idioma : regional::idiomas())
        cmbIdioma_->addItem(QString::fromUtf8(idioma.nombre));
    auto* lblIdioma = new QLabel(QStringLiteral("&Nombres de los meses:"));
    lblIdioma->setBuddy(cmbIdioma_);
    formulario->addRow(lblIdioma, cmbIdioma_);
    lblEjemploFecha_ = new QLabel;
    lblEjemploFecha_->setObjectName("lblEjemploFecha");
    formulario->addRow(QStringLiteral("Ejemplo:"), lblEjemploFecha_);
    cmbFormatoHora_ = new QComboBox;
    cmbFormatoHora_->setObjectName("cmbFormatoHora");
    for (const char* f : regional::formatosHora())
        cmbFormatoHora_->addItem(QString::fromUtf8(f));
    auto* lblHora = new QLabel(QStringLiteral("&Formato de hora:"));
    lblHora->setBuddy(cmbFormatoHora_);
    formulario->addRow(lblHora, cmbFormatoHora_);
    lblEjemploHora_ = new QLabel;
    lblEjemploHora_->setObjectName("lblEjemploHora");
    formulario->addRow(QStringLiteral("Ejemplo:"), lblEjemploHora_);
    capa->addWidget(fraFormatos);

    auto* botones = new QDialogButtonBox;
    auto* aceptar = botones->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole);
    aceptar->setObjectName("cmdAceptar");
    aceptar->setDefault(true);
    botones->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole)
        ->setObjectName("cmdCancelar");
    capa->addWidget(botones);

    // The installed countries first; a world country that is one of them
    // (same code and name) is not listed twice.
    auto instalados = regional::paisesInstalados();
    // Name and code come from the registry in the machine's encoding and need converting, while
    // bandera is already a host path.
    for (const auto& p : instalados) {
        QString nombre = qtadapter::fromMachine(p.nombre);
        cmbPais_->addItem(p.bandera.empty() ? QIcon() : QIcon(QString::fromStdString(p.bandera)),
                          etiquetaPais(nombre, qtadapter::fromMachine(p.codigo)));
        cmbPais_->setItemData(cmbPais_->count() - 1, qtadapter::fromMachine(p.codigo), ROL_CODIGO);
        cmbPais_->setItemData(cmbPais_->count() - 1, nombre, ROL_NOMBRE);
    }
    if (!instalados.empty())
        cmbPais_->insertSeparator(cmbPais_->count());
    for (const auto& p : regional::paisesMundo()) {
        QString nombre = QString::fromUtf8(p.nombre);
        QString codigo = QString::number(p.codigo);
        // Code and name must both match, because countries share codes: an installed country with
        // code 1 must not hide the others that have it. Case is ignored in the name.
        bool repetido = std::any_of(instalados.begin(), instalados.end(), [&](const auto& i) {
            return qtadapter::fromMachine(i.codigo) == codigo &&
                   qtadapter::fromMachine(i.nombre).compare(nombre, Qt::CaseInsensitive) == 0;
        });
        if (repetido)
            continue;
        cmbPais_->addItem(etiquetaPais(nombre, codigo));
        cmbPais_->setItemData(cmbPais_->count() - 1, codigo, ROL_CODIGO);
        cmbPais_->setItemData(cmbPais_->count() - 1, nombre, ROL_NOMBRE);
    }
    // Runs before the signals are connected, so the initial selection does not trigger the
    // handlers; elegirActual() refreshes the examples itself at its end.
    elegirActual();

    // activated is emitted for the user's choice and not for setCurrentIndex(), so months read
    // from the registry are not replaced on opening. Choosing code 34 selects language 0, Español;
    // a code without a known language leaves the current one.
    connect(cmbPais_, &QComboBox::activated, this, [this] {
        int idioma = regional::idiomaDePais(cmbPais_->currentData(ROL_CODIGO).toUInt());
        if (idioma >= 0)
            cmbIdioma_->setCurrentIndex(idioma);
    });
    connect(cmbIdioma_, &QComboBox::currentIndexChanged, this,
            &DialogoRegional::actualizarEjemplos);
    connect(cmbFormatoHora_, &QComboBox::currentIndexChanged, this,
            &DialogoRegional::actualizarEjemplos);
    // A refused write leaves the dialog open with the choices intact, so the user can try again or
    // cancel.
    connect(botones, &QDialogButtonBox::accepted, this, [this] {
        if (guardar())
            accept();
    });
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void DialogoRegional::elegirActual() {
    QString codigo = qtadapter::fromMachine(leido_.pais);
    QString nombre = qtadapter::fromMachine(leido_.nombrePais);
    int elegido = -1;
    // The first pass wants code and name, to tell apart countries that share a code; without a
    // stored name the code is enough. The loop condition stops at the first match, so an installed
    // country wins over a world one.
    for (int i = 0; i < cmbPais_->count() && elegido < 0; ++i)
        if (cmbPais_->itemData(i, ROL_CODIGO).toString() == codigo &&
            (nombre.isEmpty() ||
             cmbPais_->itemData(i, ROL_NOMBRE).toString().compare(nombre, Qt::CaseInsensitive) ==
                 0))
            elegido = i;
    // The second pass settles for the code when the stored name matches no entry, for instance one
    // written in another language.
    for (int i = 0; i < cmbPais_->count() && elegido < 0; ++i)
        if (cmbPais_->itemData(i, ROL_CODIGO).toString() == codigo)
            elegido = i;
    if (elegido < 0 && !codigo.isEmpty()) {
        // A code no table knows is kept as it is.
        QString etiqueta = nombre.isEmpty() ? QStringLiteral("Código") : nombre;
        // The word "Código" is only for display: ROL_NOMBRE receives the stored name, even if
        // empty, so saving writes back what was read.
        cmbPais_->addItem(etiquetaPais(etiqueta, codigo));
        elegido = cmbPais_->count() - 1;
        cmbPais_->setItemData(elegido, codigo, ROL_CODIGO);
        cmbPais_->setItemData(elegido, nombre, ROL_NOMBRE);
    }
    cmbPais_->setCurrentIndex(elegido);

    int idioma = regional::idiomaDeMeses(leido_.meses);
    if (idioma < 0) {
        // Month names of the user's own are kept unless another language
        // is chosen.
        cmbIdioma_->addItem(QStringLiteral("Personalizado"));
        // With six languages at 0 to 5 this entry gets index 6. An index at or past the size of
        // idiomas() is how actualizarEjemplos() and guardar() recognise the user's own months.
        idioma = cmbIdioma_->count() - 1;
    }
    cmbIdioma_->setCurrentIndex(idioma);
    QString formato = qtadapter::fromMachine(leido_.formatoHora);
    // findText() matches the whole text and its case by default, which matters because "HH" and
    // "hh" are different formats. A stored format that is not offered is appended, so accepting
    // does not change it.
    if (cmbFormatoHora_->findText(formato) < 0)
        cmbFormatoHora_->addItem(formato);
    cmbFormatoHora_->setCurrentIndex(cmbFormatoHora_->findText(formato));
    actualizarEjemplos();
}

void DialogoRegional::actualizarEjemplos() {
    QDateTime ahora = QDateTime::currentDateTime();
    int idioma = cmbIdioma_->currentIndex();
    auto lista = regional::idiomas();
    // The user's own months come from leido_, the offered ones from the table. With Français on
    // the fifth of March, the label starts "05-mars-" and ends with the year.
    QString mes =
        idioma >= 0 && idioma < int(lista.size())
            ? QString::fromUtf8(lista[size_t(idioma)].meses[size_t(ahora.date().month() - 1)])
            : qtadapter::fromMachine(leido_.meses[size_t(ahora.date().month() - 1)]);
    lblEjemploFecha_->setText(QStringLiteral("%1-%2-%3")
                                  .arg(ahora.date().day(), 2, 10, QLatin1Char('0'))
                                  .arg(mes)
                                  .arg(ahora.date().year()));
    lblEjemploHora_->setText(ahora.time().toString(formatoQt(cmbFormatoHora_->currentText())));
}

bool DialogoRegional::guardar() {
    // Starting from what was read keeps every value the form does not replace, such as the user's
    // own month names or the country when none is selected.
    regional::Regional r = leido_;
    if (cmbPais_->currentIndex() >= 0) {
        r.pais = qtadapter::toMachine(cmbPais_->currentData(ROL_CODIGO).toString());
        r.nombrePais = qtadapter::toMachine(cmbPais_->currentData(ROL_NOMBRE).toString());
    }
    int idioma = cmbIdioma_->currentIndex();
    auto lista = regional::idiomas();
    if (idioma >= 0 && idioma < int(lista.size()))
        for (size_t m = 0; m < 12; ++m)
            r.meses[m] = platform::encoding::fromUtf8(lista[size_t(idioma)].meses[m]);
    r.formatoHora = qtadapter::toMachine(cmbFormatoHora_->currentText());
    if (!regional::guardarRegional(r)) {
        QMessageBox::critical(this, windowTitle(),
                              QStringLiteral("No se ha podido guardar la configuración regional."));
        return false;
    }
    // Updated only after a successful write, so a failed one leaves the earlier settings as the
    // base for the next attempt.
    leido_ = r;
    return true;
}
