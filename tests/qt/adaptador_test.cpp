// The Qt adapter in one process (offscreen platform): messages from other
// threads reach a running Qt loop, the pump runs Qt's loop, activation,
// characters, drops, the quit message and the quit request go through the
// window's procedure chain, and the Qt provider shows the system's boxes.
#include "espera.h"
#include "maquina.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "qtadapter/adapter.h"
#include "qtadapter/file_dialog.h"
#include "unidades.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace pw = platform::window;
namespace pi = platform::interaction;

namespace {

QApplication& aplicacion() {
    static int argc = 1;
    static char nombre[] = "prueba_adaptador";
    static char* argv[] = {nombre, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        a->setQuitOnLastWindowClosed(false); // the tests close windows and go on
        qtadapter::install();
        return a;
    }();
    return *app;
}

using prueba::bombearHasta;

// Runs Qt's loop until something ends it; -1 when 5 s pass first.
int ejecutar() {
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    limite.start(5000);
    return QCoreApplication::exec();
}

class Lienzo : public QWidget {
public:
    int pinturas = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::white);
        ++pinturas;
    }
};

// What reached the chain's first procedure; everything is passed on.
struct Visto {
    uint32_t mensaje;
    pw::WParam wParam;
    uint32_t hilo;
    std::vector<std::string> soltados;
};
std::vector<Visto> vistos;
pw::Procedure anterior = nullptr;

pw::LResult observar(pw::Hwnd ventana, uint32_t mensaje, pw::WParam wParam, pw::LParam lParam) {
    Visto v{mensaje, wParam, pw::currentThread(), {}};
    if (mensaje == pw::WM_DROPFILES) {
        uint32_t n = pw::queryDrop(wParam, 0xFFFFFFFF, nullptr, 0);
        for (uint32_t i = 0; i < n; ++i) {
            char nombre[2047];
            pw::queryDrop(wParam, i, nombre, sizeof nombre);
            v.soltados.push_back(nombre);
        }
    }
    vistos.push_back(v);
    if (mensaje == pw::WM_USER)
        QCoreApplication::exit(7);
    return pw::callProcedure(anterior, ventana, mensaje, wParam, lParam);
}

bool visto(uint32_t mensaje, pw::WParam wParam) {
    for (const auto& v : vistos)
        if (v.mensaje == mensaje && v.wParam == wParam)
            return true;
    return false;
}

class Adaptador : public ::testing::Test {
protected:
    void SetUp() override {
        prueba::crearUnidades(maquina.raiz());
        vistos.clear();
        ventana = new qtadapter::Window(&widget, true);
        anterior = pw::setProcedure(ventana->handle(), observar);
        widget.setWindowTitle(QString::fromUtf8("Conexión"));
        widget.resize(200, 100);
    }

    // Windows paths (the file dialog's) are the machine's.
    prueba::MaquinaTemporal maquina;
    QApplication& app_ = aplicacion(); // before any widget
    Lienzo widget;
    qtadapter::Window* ventana = nullptr;
};

TEST_F(Adaptador, RegistroYProcedimientoPorDefecto) {
    pw::Hwnd h = ventana->handle();
    EXPECT_EQ(anterior, &qtadapter::Window::defaultProcedure);
    EXPECT_EQ(qtadapter::Window::find(h), ventana);
    EXPECT_EQ(qtadapter::Window::mainWindow(), ventana);
    EXPECT_EQ(pw::title(h), "Conexi\xF3n");
    EXPECT_EQ(pw::threadOf(h), pw::currentThread());

    {
        Lienzo otra;
        auto* registrada = new qtadapter::Window(&otra);
        pw::Hwnd suya = registrada->handle();
        EXPECT_NE(suya, h);
        EXPECT_TRUE(pw::isWindow(suya));
    } // the registration goes with its widget
    EXPECT_EQ(qtadapter::Window::find(h), ventana);

    std::vector<int> caracteres;
    QObject::connect(ventana, &qtadapter::Window::caracter,
                     [&](int codigo) { caracteres.push_back(codigo); });
    ASSERT_TRUE(pw::post(h, pw::WM_CHAR, 1, 0));
    EXPECT_TRUE(bombearHasta([&] { return !caracteres.empty(); }));
    EXPECT_EQ(caracteres, std::vector<int>{1});

    widget.show();
    ASSERT_TRUE(pw::post(h, pw::WM_CLOSE, 0, 0));
    EXPECT_TRUE(bombearHasta([&] { return !widget.isVisible(); }));

    ASSERT_TRUE(pw::post(h, pw::WM_QUIT, 3, 0));
    EXPECT_EQ(ejecutar(), 3); // the default procedure ends the loop with wParam
    EXPECT_TRUE(visto(pw::WM_QUIT, 3));
}

TEST_F(Adaptador, MensajeDeOtroHiloMientrasCorreElBucleDeQt) {
    std::thread hilo;
    QTimer::singleShot(0, [&] {
        // The loop is running (and sleeping) when the other thread posts.
        hilo = std::thread([h = ventana->handle()] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            pw::post(h, pw::WM_USER, 0, 0);
        });
    });
    EXPECT_EQ(ejecutar(), 7);
    hilo.join();
    ASSERT_FALSE(vistos.empty());
    EXPECT_EQ(vistos.back().mensaje, pw::WM_USER);
    EXPECT_EQ(vistos.back().hilo, pw::currentThread());
}

TEST_F(Adaptador, LaEsperaQueBombeaDejaCorrerTemporizadoresYRepintar) {
    bool disparado = false;
    QTimer::singleShot(20, [&] { disparado = true; });
    widget.show();
    EXPECT_TRUE(bombearHasta([&] { return disparado && widget.pinturas > 0; }));
    int antes = widget.pinturas;
    widget.update();
    EXPECT_TRUE(bombearHasta([&] { return widget.pinturas > antes; }));
}

TEST_F(Adaptador, ActivacionYFicherosSoltadosPorLaCadena) {
    widget.show();
    widget.activateWindow();
    EXPECT_TRUE(bombearHasta([] { return visto(pw::WM_ACTIVATE, pw::WA_ACTIVE); }));
    Lienzo otra;
    otra.show();
    otra.activateWindow();
    EXPECT_TRUE(bombearHasta([] { return visto(pw::WM_ACTIVATE, pw::WA_INACTIVE); }));

    pw::acceptFiles(ventana->handle(), true);
    EXPECT_TRUE(widget.acceptDrops());
    QMimeData datos;
    datos.setUrls({QUrl::fromLocalFile("/tmp/a b.cpi"), QUrl("http://ejemplo.invalid/x.cpi"),
                   QUrl::fromLocalFile(QString::fromUtf8("/tmp/Compañía.cpi"))});
    // As a drag does it: enter (which makes the window the drop target), then the drop.
    QDragEnterEvent entrar(QPoint(10, 10), Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &entrar);
    EXPECT_TRUE(entrar.isAccepted());
    QDropEvent soltar(QPointF(10, 10), Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &soltar);
    ASSERT_FALSE(vistos.empty());
    const Visto& v = vistos.back();
    ASSERT_EQ(v.mensaje, pw::WM_DROPFILES);
    EXPECT_EQ(v.soltados,
              (std::vector<std::string>{platform::files::toWindows("/tmp/a b.cpi"),
                                        platform::files::toWindows("/tmp/Compañía.cpi")}));
    // Nobody released the drop, so the default procedure did.
    EXPECT_EQ(pw::queryDrop(v.wParam, 0xFFFFFFFF, nullptr, 0), 0u);
}

TEST_F(Adaptador, LaPeticionDeSalidaLlegaComoWmQuitALaVentanaPrincipal) {
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    EXPECT_EQ(ejecutar(), 0);
    EXPECT_TRUE(visto(pw::WM_QUIT, 0));
}

// Runs `accion` on the first visible top-level widget of type T as soon as
// one appears (polling every 10 ms), while the code under test sits in its
// modal loop. Should the dialog not close then, every dialog still open is
// rejected every 5 s, so that a fault fails the test instead of hanging it.
// The timers belong to `duenio`, and die with it at the end of the test.
template <typename T> void alAparecer(QObject* duenio, std::function<void(T*)> accion) {
    auto* sondeo = new QTimer(duenio);
    QObject::connect(sondeo, &QTimer::timeout, [sondeo, accion, duenio] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* buscado = qobject_cast<T*>(w);
            if (!buscado || !buscado->isVisible())
                continue;
            sondeo->stop();
            auto* salvaguarda = new QTimer(duenio);
            QObject::connect(salvaguarda, &QTimer::timeout, [] {
                for (QWidget* abierto : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QDialog*>(abierto); d && d->isVisible())
                        d->reject();
            });
            salvaguarda->start(5000);
            // The action itself may open a nested modal loop (a warning).
            accion(buscado);
            return;
        }
    });
    sondeo->start(10);
}

// A box whose owner is not shown yet (a program's start, before its main
// window) is centred on the screen.
TEST_F(Adaptador, LaCajaDeUnDuenioOcultoVaAlCentro) {
    widget.hide();
    QWidget* padre = &widget;
    QRect caja, pantalla;
    alAparecer<QMessageBox>(&widget, [&](QMessageBox* c) {
        padre = c->parentWidget();
        caja = c->frameGeometry();
        pantalla = c->screen()->availableGeometry();
        c->close();
    });
    pi::messageBox(ventana->handle(), "Texto", "Mirasol: error", pi::MB_ICONHAND | pi::MB_OK);
    EXPECT_EQ(padre, nullptr);
    EXPECT_LE(std::abs(caja.center().x() - pantalla.center().x()), 2);
    EXPECT_LE(std::abs(caja.center().y() - pantalla.center().y()), 2);
}

// Each style's buttons (the first the default), and what a click, an access
// key, Escape and the close box answer: Escape and the close box answer
// Cancelar where there is one and Aceptar when it is the only button, and do
// nothing to a box of Sí and No (which the test then answers with a click).
TEST_F(Adaptador, CajasDeMensajeDelProveedorQt) {
    widget.show();
    const char* const ESCAPE = "Escape";
    const char* const CERRAR = "cerrar";
    struct Caso {
        uint32_t estilo;
        QMessageBox::Icon icono;
        QStringList botones;
        const char* accion; // a button's text, "Alt+<letter>", ESCAPE or CERRAR
        int respuesta;
        const char* despues = nullptr; // the button clicked when the action did nothing
    } casos[] = {
        {pi::MB_ICONHAND | pi::MB_OK, QMessageBox::Critical, {"Aceptar"}, "Aceptar", pi::IDOK},
        {pi::MB_ICONASTERISK | pi::MB_OK, QMessageBox::Information, {"Aceptar"}, ESCAPE, pi::IDOK},
        {pi::MB_ICONASTERISK | pi::MB_OK, QMessageBox::Information, {"Aceptar"}, CERRAR, pi::IDOK},
        {pi::MB_ICONQUESTION | pi::MB_YESNO,
         QMessageBox::Question,
         {"&Sí", "&No"},
         "&Sí",
         pi::IDYES},
        {pi::MB_ICONQUESTION | pi::MB_YESNO,
         QMessageBox::Question,
         {"&Sí", "&No"},
         "&No",
         pi::IDNO},
        {pi::MB_ICONQUESTION | pi::MB_YESNO,
         QMessageBox::Question,
         {"&Sí", "&No"},
         "Alt+S",
         pi::IDYES},
        {pi::MB_ICONQUESTION | pi::MB_YESNO,
         QMessageBox::Question,
         {"&Sí", "&No"},
         "Alt+N",
         pi::IDNO},
        {pi::MB_ICONQUESTION | pi::MB_YESNO,
         QMessageBox::Question,
         {"&Sí", "&No"},
         ESCAPE,
         pi::IDYES,
         "&Sí"},
        {pi::MB_ICONQUESTION | pi::MB_YESNO,
         QMessageBox::Question,
         {"&Sí", "&No"},
         CERRAR,
         pi::IDYES,
         "&Sí"},
        {pi::MB_ICONASTERISK | pi::MB_OKCANCEL,
         QMessageBox::Information,
         {"Aceptar", "Cancelar"},
         ESCAPE,
         pi::IDCANCEL},
        {pi::MB_ICONASTERISK | pi::MB_OKCANCEL,
         QMessageBox::Information,
         {"Aceptar", "Cancelar"},
         CERRAR,
         pi::IDCANCEL},
        {pi::MB_ICONQUESTION | pi::MB_YESNOCANCEL,
         QMessageBox::Question,
         {"&Sí", "&No", "Cancelar"},
         "Cancelar",
         pi::IDCANCEL},
        {pi::MB_ICONQUESTION | pi::MB_YESNOCANCEL,
         QMessageBox::Question,
         {"&Sí", "&No", "Cancelar"},
         ESCAPE,
         pi::IDCANCEL},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::to_string(caso.estilo) + " " + caso.accion);
        QString titulo, texto, predeterminado;
        QStringList botones;
        QMessageBox::Icon icono = QMessageBox::NoIcon;
        QWidget* padre = nullptr;
        Qt::WindowModality modalidad = Qt::NonModal;
        bool sigueAbierta = false;
        alAparecer<QMessageBox>(&widget, [&](QMessageBox* caja) {
            titulo = caja->windowTitle();
            texto = caja->text();
            icono = caja->icon();
            padre = caja->parentWidget();
            modalidad = caja->windowModality();
            predeterminado = caja->defaultButton() ? caja->defaultButton()->text() : QString();
            // Left to right, as the user sees them.
            auto lista = caja->buttons();
            std::sort(lista.begin(), lista.end(), [](QAbstractButton* a, QAbstractButton* b) {
                return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
            });
            for (QAbstractButton* b : lista)
                botones << b->text();
            auto pulsar = [caja](const char* texto) {
                for (QAbstractButton* b : caja->buttons())
                    if (b->text() == QString::fromUtf8(texto))
                        b->click();
            };
            const QString accion = QString::fromUtf8(caso.accion);
            if (accion == QLatin1String(ESCAPE)) {
                QTest::keyClick(caja, Qt::Key_Escape);
                sigueAbierta = caja->isVisible();
            } else if (accion == QLatin1String(CERRAR)) {
                caja->close();
                sigueAbierta = caja->isVisible();
            } else if (accion.startsWith(QLatin1String("Alt+"))) {
                // The button answers a moment later, as a click shown pressed.
                caja->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(caja));
                QTest::keyClick(caja, accion.back().toLatin1(), Qt::AltModifier);
            } else {
                pulsar(caso.accion);
            }
            if (caso.despues)
                pulsar(caso.despues);
        });
        int respuesta = pi::messageBox(ventana->handle(), "L\xEDnea uno\rl\xEDnea dos",
                                       "Mirasol: atenci\xF3n", caso.estilo);
        EXPECT_EQ(respuesta, caso.respuesta);
        EXPECT_EQ(sigueAbierta, caso.despues != nullptr);
        EXPECT_EQ(titulo, QString::fromUtf8("Mirasol: atención"));
        EXPECT_EQ(texto, QString::fromUtf8("Línea uno\nlínea dos"));
        EXPECT_EQ(icono, caso.icono);
        EXPECT_EQ(botones, caso.botones);
        EXPECT_EQ(predeterminado, caso.botones.front());
        EXPECT_EQ(padre, &widget);
        EXPECT_EQ(modalidad, Qt::WindowModal);
    }
}

// A name in a box's text (or caption) may hold control characters: they are
// shown as the replacement character, and only the line breaks break lines.
TEST_F(Adaptador, LosCaracteresDeControlDeUnaCajaSeVen) {
    widget.show();
    QString titulo, texto;
    alAparecer<QMessageBox>(&widget, [&](QMessageBox* caja) {
        titulo = caja->windowTitle();
        texto = caja->text();
        caja->close();
    });
    pi::messageBox(ventana->handle(),
                   "Esto eliminar\xE1 la conexi\xF3n Mi\x1b[2J\x07\tCPI\x7f\x9d.\rFin",
                   "Mi\x1b"
                   "CPI: error",
                   pi::MB_ICONHAND | pi::MB_OK);
    const QChar r(0xFFFD);
    EXPECT_EQ(texto, QString::fromUtf8("Esto eliminará la conexión Mi") + r + "[2J" + r + r +
                         "CPI" + r + r + ".\nFin");
    EXPECT_EQ(titulo, QString("Mi") + r + "CPI: error");
}

// The provider's file dialog is the machine's own, modal to its owner, with
// what the caller asked for; it answers the chosen file's Windows path, and
// nothing on Cancelar.
TEST_F(Adaptador, DialogoDeAbrirFichero) {
    widget.show();
    const auto fichero = std::filesystem::temp_directory_path() /
                         ("mirasol-adaptador-" + std::to_string(getpid()) + ".cpi");
    std::ofstream(fichero).put('x');
    QString tituloVisto, ofrecido;
    QStringList tipos;
    std::string carpeta;
    QWidget* padre = nullptr;
    Qt::WindowModality modalidad = Qt::NonModal;
    alAparecer<qtadapter::FileDialog>(&widget, [&](qtadapter::FileDialog* dialogo) {
        tituloVisto = dialogo->windowTitle();
        auto* lista = dialogo->findChild<QComboBox*>("fileTypes");
        for (int i = 0; i < lista->count(); ++i)
            tipos << lista->itemText(i);
        carpeta = dialogo->folder();
        ofrecido = dialogo->findChild<QLineEdit*>("fileName")->text();
        padre = dialogo->parentWidget();
        modalidad = dialogo->windowModality();
        dialogo->findChild<QPushButton*>("okButton")->click();
    });
    pi::OpenFileRequest peticion;
    peticion.owner = ventana->handle();
    peticion.title = "Abrir conexi\xF3n";
    peticion.filter = "Ficheros CPI (*.cpi)|*.cpi|Im\xE1genes|*.bmp;*.ico";
    peticion.initialDirectory = platform::files::toWindows(fichero.parent_path());
    peticion.fileName = fichero.filename().string();
    auto elegido = pi::openFile(peticion);
    EXPECT_EQ(tituloVisto, QString::fromUtf8("Abrir conexión"));
    EXPECT_EQ(tipos, (QStringList{"Ficheros CPI (*.cpi)", QString::fromUtf8("Imágenes")}));
    EXPECT_EQ(carpeta, platform::files::toWindows(fichero.parent_path()));
    EXPECT_EQ(ofrecido, QString::fromStdString(fichero.filename().string()));
    EXPECT_EQ(padre, &widget);
    EXPECT_EQ(modalidad, Qt::WindowModal);
    EXPECT_EQ(elegido, platform::files::toWindows(fichero));
    std::filesystem::remove(fichero);

    alAparecer<qtadapter::FileDialog>(&widget, [](qtadapter::FileDialog* dialogo) {
        dialogo->findChild<QPushButton*>("cancelButton")->click();
    });
    EXPECT_EQ(pi::openFile(peticion), std::nullopt);
}

} // namespace
