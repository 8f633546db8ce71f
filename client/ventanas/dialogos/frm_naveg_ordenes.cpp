// The browser configuration dialog frmNaveg: its commands, the manual
// configuration, the what's-this help and the closing question.
#include "comun/convenciones.h"
#include "comun/ventanas_qt.h"
#include "dialogos/frm_naveg.h"
#include "dialogos/frm_naveg_partes.h"
#include "nucleo/libreria.h"
#include "nucleo/mensajes.h"
#include "nucleo/registro.h"
#include "nucleo/rutas.h"
#include "nucleo/textos.h"
#include "platform/files.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <cctype>

namespace cliente {

using namespace naveg;

void frmNaveg::clicLista(QTreeWidgetItem* elemento) {
    std::string nombre = maquina(elemento->data(0, Qt::UserRole).toString());
    if (nombre != recordado_) {
        recordado_ = nombre;
        rellenar_ = true;
    }
    cmdActivar->setEnabled(true);
    cmdEliminar->setEnabled(true);
    cmdPropiedades->setEnabled(true);
}

void frmNaveg::activar() {
    if (recordado_.empty())
        return;
    if (!NavegadorInstalado(recordado_)) {
        MensajeAviso(lineas({"El navegador seleccionado ha sido desinstalado. Se",
                             "eliminará de la lista de navegadores disponibles"_cp1252,
                             "para Mirasol. Elija otro navegador activo."}));
        std::string nombre = recordado_;
        recordado_.clear();
        BorrarNavegador(nombre);
        DeshabilitarBotones();
        return;
    }
    FijarNavegadorActivo(recordado_);
}

void frmNaveg::eliminar() {
    if (recordado_.empty())
        return;
    if (MensajePregunta(u("¿Está seguro que desea eliminar el navegador ") + u(recordado_) +
                        u("?")) != BOTON_SI)
        return;
    std::string nombre = recordado_;
    recordado_.clear();
    BorrarNavegador(nombre);
    DeshabilitarBotones();
}

void frmNaveg::propiedades() {
    rellenar_ = false;
    if (recordado_.empty()) {
        limpiarManual();
        mostrarHoja(1);
        return;
    }
    txtNombreNavegador->setText(u(recordado_));
    std::string k = ClaveNavegador(recordado_);
    uint32_t tipoRegistro = 0, raiz = 0;
    std::string ruta, seccion, clave;
    auto corrupto = [this] {
        MensajeError(lineas({"No se puede leer la configuración del navegador seleccionado."_cp1252,
                             "La información del registro está corrupta o ha sido"_cp1252,
                             "modificada por otra aplicación. Intente dar de baja"_cp1252,
                             "y volver a dar de alta nuevamente el navegador."}));
        mostrarHoja(1);
    };
    if (!LeerRegistro(HKEY_CURRENT_USER, k, "tipo", &tipoRegistro))
        return corrupto();
    if (tipoRegistro == 0) {
        opcionIni->setChecked(true);
    } else {
        opcionRegistro->setChecked(true);
        if (!LeerRegistro(HKEY_CURRENT_USER, k, "claveRaiz", &raiz))
            return corrupto();
        listaClavesRaiz->clearSelection();
        for (size_t i = 0; i < ClavesRaiz().size(); ++i)
            if (ClavesRaiz()[i].valor == raiz)
                listaClavesRaiz->setCurrentRow(int(i));
    }
    if (!LeerRegistro(HKEY_CURRENT_USER, k, "pathExe", &ruta))
        return corrupto();
    txtPathExe->setText(u(ruta));
    if (!LeerRegistro(HKEY_CURRENT_USER, k, "seccion", &seccion))
        return corrupto();
    txtSeccion->setText(u(seccion));
    if (!LeerRegistro(HKEY_CURRENT_USER, k, "clave", &clave))
        return corrupto();
    txtClave->setText(u(clave));
    mostrarHoja(1);
}

void frmNaveg::configurarAutomatico() {
    QListWidgetItem* elegido = listaNavegadoresComerciales->currentItem();
    if (!elegido)
        return;
    if (!InstalarConocido(maquina(elegido->text())))
        return;
    if (!listaNavegadoresComerciales->currentItem())
        cmdAnadirAutomatico->setEnabled(false);
}

void frmNaveg::configurarManual() {
    std::string ruta = maquina(txtPathExe->text());
    auto fallo = [this](const QString& texto) {
        MensajeError(texto);
        txtPathExe->clear();
        CuadroNavegadorAvanzado->clear();
    };
    if (ruta.size() < 3 || ruta[1] != ':' || ruta[2] != '\\')
        return fallo(deMaquina(lineas({"La línea de comando debe especificarse"_cp1252,
                                       "con la ruta absoluta, incluida la unidad.",
                                       "Por ejemplo, c:\\ruta\\fichero.exe"})));
    std::string unidad = ruta.substr(0, 2);
    char letra = char(std::toupper(static_cast<unsigned char>(ruta[0])));
    bool existe = false;
    for (char d : platform::files::drives())
        existe = existe || d == letra;
    if (!existe)
        return fallo(u("La unidad ") + u(unidad) + u(" no es válida."));
    if (platform::files::driveType(letra) != platform::files::DriveType::Fixed)
        return fallo(u("La unidad ") + u(unidad) + u(" no corresponde a un disco fijo."));
    if (!FicheroValido(ruta, ".exe"))
        return fallo(u("El fichero especificado no existe o no es ejecutable."));
    bool registro = !opcionIni->isChecked();
    uint32_t raiz = 0;
    if (registro && listaClavesRaiz->currentRow() >= 0)
        raiz = ClavesRaiz()[size_t(listaClavesRaiz->currentRow())].valor;
    InstalarNavegador(maquina(txtNombreNavegador->text()), ruta, raiz, maquina(txtSeccion->text()),
                      maquina(txtClave->text()), registro);
    limpiarManual();
}

void frmNaveg::limpiarManual() {
    for (QLineEdit* t : {txtNombreNavegador, txtPathExe, txtSeccion, txtClave})
        t->clear();
    CuadroNavegadorAvanzado->clear();
    opcionRegistro->setChecked(true);
    listaClavesRaiz->clearSelection();
    listaClavesRaiz->setCurrentRow(-1);
    comprobarManual();
}

void frmNaveg::examinar() {
    std::string ruta = ElegirFichero(TITULO_EJECUTABLE, "Ficheros ejecutables|*.exe");
    if (!ruta.empty())
        txtPathExe->setText(u(ruta));
}

void frmNaveg::opcionCambiada() {
    bool ini = opcionIni->isChecked();
    lblSeccion->setText(ini ? u("Sección:") : u("Clave:"));
    lblClave->setText(ini ? u("Variable:") : u("Valor:"));
    tema(txtSeccion, ini ? 16 : 17);
    tema(txtClave, ini ? 18 : 19);
    listaClavesRaiz->setVisible(!ini);
    comprobarManual();
}

void frmNaveg::comprobarManual() {
    bool completo = !txtNombreNavegador->text().isEmpty() && !txtPathExe->text().isEmpty() &&
                    !txtSeccion->text().isEmpty() && !txtClave->text().isEmpty() &&
                    (opcionIni->isChecked() || !listaClavesRaiz->selectedItems().isEmpty());
    Habilitar(cmdAnadirManual, completo);
}

void frmNaveg::entrarAyuda() {
    MensajeAviso(lineas({"A continuación, posicione el cursor con la"_cp1252,
                         "interrogación sobre el elemento del que"_cp1252,
                         "desea obtener ayuda y haga clic con el ratón."_cp1252}));
    modoAyuda_ = true;
    setCursor(Qt::WhatsThisCursor);
}

bool frmNaveg::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F1 && isActiveWindow())
        return true; // F1 is not this dialog's
    if (evento->type() == QEvent::MouseButtonPress) {
        auto* w = qobject_cast<QWidget*>(objeto);
        if (modoAyuda_ && w && w->window() == this) {
            modoAyuda_ = false;
            unsetCursor();
            if (int n = TemaAyuda(w)) {
                const auto& b = biblioteca();
                std::string orden = "winhlp32 -p -n " + std::to_string(n) + " " +
                                    DirectorioPrograma() + FICHERO_AYUDA;
                if (b.CrearTarea)
                    if (MirasolTarea t = b.CrearTarea(orden.c_str()); t && b.LiberarDescriptorTarea)
                        b.LiberarDescriptorTarea(t);
            }
            return true;
        }
        if (objeto == ListaNavegadores->viewport()) {
            auto* raton = static_cast<QMouseEvent*>(evento);
            if (!ListaNavegadores->itemAt(raton->position().toPoint())) {
                if (!recordado_.empty()) {
                    recordado_.clear();
                    rellenar_ = true;
                }
                ListaNavegadores->clearSelection();
                DeshabilitarBotones();
            }
        }
    }
    return DialogoConfiguracion::eventFilter(objeto, evento);
}

bool frmNaveg::puedeCerrar() {
    if (!lblNavegadorActivo->text().isEmpty())
        return true;
    return MensajePregunta(lineas({"No se ha definido ningún navegador activo."_cp1252,
                                   "¿Desea hacerlo antes de finalizar el diálogo?"_cp1252})) !=
           BOTON_SI;
}

void frmNaveg::done(int resultado) {
    if (!puedeCerrar())
        return;
    RestaurarFicheroAyuda(ayudaAnterior_);
    DialogoConfiguracion::done(resultado);
}

void frmNaveg::closeEvent(QCloseEvent* evento) {
    // The close box ends in done(), which asks and may keep the dialog.
    QDialog::closeEvent(evento);
}

} // namespace cliente
