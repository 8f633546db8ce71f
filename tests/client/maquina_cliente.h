// The fixture of the client's in-process tests: a fresh installed machine
// per test, the scripted boxes and programs, the machine's mirasol.dll
// through the client's loader, a main window (not shown) and an ending of
// the program that is recorded instead of ending the test.
#pragma once

#include "apoyo_biblioteca.h"
#include "comun/convenciones.h"
#include "comun/textos_interfaz.h"
#include "comun/ventanas_qt.h"
#include "dialogos_guionizados.h"
#include "maquina.h"
#include "nucleo/diario.h"
#include "nucleo/libreria.h"
#include "nucleo/pais.h"
#include "nucleo/registro.h"
#include "platform/encoding.h"
#include "platform/interaction.h"
#include "principal/arranque_normal.h"
#include "principal/form_arranque.h"
#include "principal/instalar_ventanas.h"
#include "qtadapter/adapter.h"
#include "sesion.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace prueba {

inline QApplication& aplicacionCliente() {
    static int argc = 1;
    static char nombre[] = "mirasol.exe";
    static char* argv[] = {nombre, nullptr};
    // Never destroyed: Qt's test input devices must not outlive it at exit.
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        qtadapter::applyClassicLook();
        cliente::InstalarVentanas();
        return a;
    }();
    return *app;
}

// The code of the last ending of the program, none while it has not ended.
inline std::optional<int>& terminacionRegistrada() {
    static std::optional<int> codigo;
    return codigo;
}

namespace ui = platform::interaction;

// The library's own texts that a first start shows.
inline const char* const PRIMER_ACCESO = "Esta es la primera vez que accede al servicio Mirasol.\n"
                                         "Deber\xE1 configurar los datos relativos al puerto de\n"
                                         "comunicaciones y el m\xF3"
                                         "dem mediante los dialogos que\n"
                                         "aparecer\xE1n a continuaci\xF3n.";

class MaquinaCliente : public ::testing::Test {
public:
    void SetUp() override {
        aplicacionCliente();
        maquina.instalar();
        ASSERT_TRUE(cliente::cargarBiblioteca());
        terminacionRegistrada().reset();
        cliente::OlvidarTerminacion();
        cliente::FijarTerminacion([](int codigo) { terminacionRegistrada() = codigo; });
        cliente::FijarProfundidadPantalla(24);
        cliente::OlvidarPosiciones();
        cliente::SoltarInstancia();
    }
    void TearDown() override {
        ventana.reset();
        // The process keeps one library: its session log is closed for the
        // next machine.
        cliente::CerrarDiario();
        if (cliente::biblioteca().vbCerrarDiarioSesiones)
            cliente::biblioteca().vbCerrarDiarioSesiones();
        cliente::SoltarInstancia();
        EXPECT_EQ(cajas.pendientes(), 0u);
    }

    cliente::FormArranque* crearVentana() {
        ventana = std::make_unique<cliente::FormArranque>();
        return ventana.get();
    }

    // Boxes of the program: caption "Mirasol: <kind>", lines joined by CR.
    void error(const std::string& texto, int respuesta = ui::IDOK) {
        cajas.esperar(cp1252("Mirasol: error"), cp1252(texto), ui::MB_ICONHAND | ui::MB_OK,
                      respuesta);
    }
    void aviso(const std::string& texto) {
        cajas.esperar(cp1252("Mirasol: atención"), cp1252(texto), ui::MB_ICONASTERISK | ui::MB_OK,
                      ui::IDOK);
    }
    void confirmacion(const std::string& texto, int respuesta) {
        cajas.esperar(cp1252("Mirasol: atención"), cp1252(texto),
                      ui::MB_ICONASTERISK | ui::MB_OKCANCEL, respuesta);
    }
    void pregunta(const std::string& texto, int respuesta) {
        cajas.esperar(cp1252("Mirasol: atención"), cp1252(texto),
                      ui::MB_ICONQUESTION | ui::MB_YESNO, respuesta);
    }
    // The first start of the library on this machine: the library's notice
    // and the entry editor, confirmed.
    void primerAcceso() {
        cajas.esperar(cp1252("Mirasol: atención"), PRIMER_ACCESO, ui::MB_ICONASTERISK | ui::MB_OK,
                      ui::IDOK);
        cajas.esperarPrograma(EDITOR_ENTRADA, 0);
    }

    void fijarRegional(const std::string& pais) {
        escribirTexto(cliente::HKEY_CURRENT_USER, "Control Panel\\International", "iCountry", pais);
    }

    MaquinaTemporal maquina;
    ProveedorGuionizado cajas;
    std::unique_ptr<cliente::FormArranque> ventana;
};

// Runs `accion` on the next modal dialog of class T as soon as it is open
// (a modal dialog's own loop is running then).
template <class T> void alAbrirse(std::function<void(T*)> accion) {
    auto* reloj = new QTimer;
    reloj->setInterval(20);
    QObject::connect(reloj, &QTimer::timeout, [reloj, accion] {
        auto* dialogo = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialogo || !dialogo->isVisible())
            return;
        reloj->stop();
        reloj->deleteLater();
        // A test that fails inside must not leave the dialog waiting.
        QTimer::singleShot(5000, dialogo, [dialogo] {
            if (!dialogo->isVisible())
                return;
            ADD_FAILURE() << "the dialog was left open";
            dialogo->reject();
        });
        accion(dialogo);
    });
    reloj->start();
}

// Where the screenshots go: build/capturas/.
inline QString carpetaCapturas() {
    QString carpeta = QString::fromLocal8Bit(qgetenv("MIRASOL_CAPTURAS"));
    QDir().mkpath(carpeta);
    return QDir(carpeta).absolutePath();
}

} // namespace prueba

#include <QMessageBox>
#include <QPushButton>

namespace prueba {

// Screenshots of the boxes a test answered, drawn as the machine's Qt
// provider shows them: <carpeta>/<prefijo>-<n>.png.
inline void capturarCajas(const std::vector<Caja>& lista, const QString& prefijo) {
    int n = 0;
    for (const Caja& c : lista) {
        QMessageBox caja;
        caja.setWindowTitle(cliente::deMaquina(c.titulo));
        QString texto = cliente::deMaquina(c.texto);
        texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        caja.setText(texto);
        uint32_t icono = c.estilo & 0xF0;
        caja.setIcon(icono == ui::MB_ICONHAND       ? QMessageBox::Critical
                     : icono == ui::MB_ICONQUESTION ? QMessageBox::Question
                                                    : QMessageBox::Information);
        switch (c.estilo & 0x0F) {
        case ui::MB_OKCANCEL:
            caja.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
            caja.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
            break;
        case ui::MB_YESNO:
            caja.addButton(QStringLiteral("Sí"), QMessageBox::YesRole);
            caja.addButton(QStringLiteral("No"), QMessageBox::NoRole);
            break;
        default:
            caja.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
        }
        caja.show();
        QApplication::processEvents();
        caja.grab().save(carpetaCapturas() + QStringLiteral("/") + prefijo + QStringLiteral("-") +
                         QString::number(++n) + QStringLiteral(".png"));
    }
}

} // namespace prueba
