// The machine's own file dialog (offscreen): what it lists of the machine's
// drives, what it answers for what the user types under the caller's flags
// (with the boxes it shows on the way, answered by the script), how it is
// walked through (folders, types, drives, the lists' Enter) and worked from
// the keyboard alone, the names it gives assistive technology, and how it
// looks (build/capturas/dialogo_abrir.png, dialogo_guardar.png).
#include "capturas.h"
#include "dialogos_guionizados.h"
#include "maquina.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "qtadapter/file_dialog.h"
#include "unidades.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
namespace pi = platform::interaction;
using qtadapter::FileDialog;

// Labels and patterns alternate, separated by bars. The type box shows only the labels, and the
// first pair is the type in force when the dialog opens, so "*.cpi" filters until a test picks
// index 1.
const char* const FILTRO = "Archivos CPI (*.cpi)|*.cpi|Todos los archivos (*.*)|*.*";
// The style the script expects of a box that only informs, with OK as its single answer.
constexpr uint32_t AVISO = pi::MB_ICONEXCLAMATION | pi::MB_OK;
// The style of a box that asks, answered with IDYES or IDNO.
constexpr uint32_t PREGUNTA = pi::MB_ICONEXCLAMATION | pi::MB_YESNO;

// Keeps the order of the rows, so comparing with a QStringList checks the sorting as well as the
// contents.
QStringList textos(const QListWidget* lista) {
    QStringList t;
    for (int i = 0; i < lista->count(); ++i)
        t << lista->item(i)->text();
    return t;
}

// The same for a combo box, which hands out its texts by index and not through item objects.
QStringList textos(const QComboBox* lista) {
    QStringList t;
    for (int i = 0; i < lista->count(); ++i)
        t << lista->itemText(i);
    return t;
}

// Gives each test its own machine tree, a script for the dialog's boxes and a current directory
// that is put back afterwards. Tests build a request with peticion, open a FileDialog on it, find
// its controls by object name with hijo and drive them with simulated keys.
class DialogoFichero : public ::testing::Test {
protected:
    void SetUp() override {
        // The drives come first: the folders and links below are made inside the tree this lays
        // out.
        prueba::crearUnidades(maquina.raiz());
        const fs::path c = maquina.raiz() / "c";
        fs::create_directories(c / "castamar" / "ayuda");
        // The mixed case matters. "ayuda" and "Iconos", or "demo.cpi" and "Otra.CPI", would come
        // out the other way round if sorted by character code, and tests type these names in
        // another case and expect the stored spelling back.
        fs::create_directories(c / "castamar" / "Iconos");
        fs::create_directories(c / "Datos");
        for (const char* f :
             {"castamar/demo.cpi", "castamar/Otra.CPI", "castamar/leeme.txt", "Datos/informe.csv"})
            prueba::escribirFichero(c / f, "x");
        // A CD-ROM drive without its disc: the link leads nowhere.
        fs::create_directory_symlink("../d", maquina.raiz() / "unidades" / "d:");
        // Kept because some tests move the process into the machine's folders.
        directorio = fs::current_path();
    }
    // TearDown runs before the members are destroyed, so the process has left the machine's
    // folders by the time maquina goes.
    void TearDown() override { fs::current_path(directorio); }

    // The defaults suit opening an existing file without touching the current directory. Every
    // request starts in C:\castamar, and the fields not set here keep the defaults of
    // OpenFileRequest until a test fills them in.
    pi::OpenFileRequest peticion(uint32_t opciones = pi::OFN_FILEMUSTEXIST | pi::OFN_NOCHANGEDIR,
                                 pi::FileDialogKind tipo = pi::FileDialogKind::Open) const {
        pi::OpenFileRequest p;
        p.filter = FILTRO;
        p.initialDirectory = "C:\\castamar";
        p.flags = opciones;
        p.kind = tipo;
        return p;
    }

    // Finds a control by object name and type together: a control of that name but of another
    // class counts as missing. The failure carries the name, since the line reported is the same
    // for every control.
    template <class W> static W* hijo(QWidget& d, const char* nombre) {
        auto* w = d.findChild<W*>(QString::fromLatin1(nombre));
        EXPECT_TRUE(w) << nombre;
        return w;
    }

    // What the user types into the file-name box, then Enter.
    static void escribir(FileDialog& d, const QString& texto) {
        // The box already holds a pattern or an offered name, so everything is selected first and
        // the typing replaces it. Boxes that Enter brings up are answered during the last call, so
        // the script must be filled before calling this.
        auto* nombre = hijo<QLineEdit>(d, "fileName");
        nombre->setFocus();
        nombre->selectAll();
        QTest::keyClicks(nombre, texto);
        QTest::keyClick(nombre, Qt::Key_Return);
    }

    // Declared first, hence destroyed last, after the script and the application reference.
    prueba::MaquinaTemporal maquina;
    // Qt needs its application object before the first widget. As a member it is ready before
    // SetUp and the body of any test.
    QApplication& app_ = aplicacionConAspecto();
    prueba::ProveedorGuionizado guion; // the dialog's own boxes
    fs::path directorio;
};

TEST_F(DialogoFichero, MuestraLaCarpetaInicialSusArchivosDelTipoYLasUnidades) {
    auto p = peticion();
    p.initialDirectory = "c:\\CASTAMAR"; // shown as the folder spells itself
    FileDialog d(p);
    ASSERT_TRUE(d.usable());
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Abrir"));
    EXPECT_EQ(d.folder(), "C:\\castamar");
    EXPECT_EQ(hijo<QLabel>(d, "folderPath")->text(), QString::fromUtf8("c:\\castamar"));
    // The list shows the path from the root down to the open folder, then that folder's
    // subfolders: two steps for C:\castamar, followed by "ayuda" and "Iconos".
    EXPECT_EQ(textos(hijo<QListWidget>(d, "folderList")),
              (QStringList{"c:\\", "castamar", "ayuda", "Iconos"}));
    EXPECT_EQ(hijo<QListWidget>(d, "folderList")->currentItem()->text(), "castamar");
    // The pattern "*.cpi" also takes "Otra.CPI", so case does not count; "leeme.txt" is left out.
    EXPECT_EQ(textos(hijo<QListWidget>(d, "fileList")), (QStringList{"demo.cpi", "Otra.CPI"}));
    EXPECT_EQ(hijo<QLineEdit>(d, "fileName")->text(), "*.cpi");
    EXPECT_EQ(textos(hijo<QComboBox>(d, "fileTypes")),
              (QStringList{"Archivos CPI (*.cpi)", "Todos los archivos (*.*)"}));
    // "d:" is listed although its link leads nowhere: a drive without its disc still shows, and
    // only choosing it gives the warning.
    EXPECT_EQ(textos(hijo<QComboBox>(d, "drives")), (QStringList{"c:", "d:", "z:"}));
    EXPECT_EQ(hijo<QComboBox>(d, "drives")->currentText(), "c:");

    // The offered name, and a folder in it that opens the dialog there.
    p.fileName = "..\\Datos\\informe.csv";
    FileDialog enOtra(p);
    EXPECT_EQ(enOtra.folder(), "C:\\Datos");
    EXPECT_EQ(hijo<QLineEdit>(enOtra, "fileName")->text(), "informe.csv");

    // A folder that is not there: the current directory.
    p = peticion();
    p.initialDirectory = "C:\\no\\existe";
    // This folder belongs to the machine's C:, so it can stand in for the missing one. A current
    // directory on the host's drive is not taken up this way, as
    // SinCarpetaDesdeElAnfitrionSeAbreEnC checks.
    fs::current_path(maquina.raiz() / "c" / "castamar" / "ayuda");
    EXPECT_EQ(FileDialog(p).folder(), "C:\\castamar\\ayuda");

    // No filter: every file.
    p = peticion();
    p.filter.clear();
    FileDialog todos(p);
    EXPECT_EQ(textos(hijo<QComboBox>(todos, "fileTypes")), QStringList{"Todos los archivos (*.*)"});
    EXPECT_EQ(textos(hijo<QListWidget>(todos, "fileList")),
              (QStringList{"demo.cpi", "leeme.txt", "Otra.CPI"}));
}

// Runs a table of typed names against the caller's flags. Each row gives the boxes expected on the
// way, with their answers, and the path finally chosen; a fresh dialog per row keeps one result
// from leaking into the next.
TEST_F(DialogoFichero, LoQueSeEscribeYLasOpcionesDelQueLlama) {
    // One box the dialog should show: its exact text, its style and the button the script presses.
    struct Caja {
        std::string texto;
        uint32_t estilo;
        int respuesta;
    };
    struct Caso {
        const char* nombre;
        pi::FileDialogKind tipo;
        uint32_t opciones;
        // Added only when the typed name has no extension, and before the check for an existing
        // file: with "csv", "..\Datos\informe" becomes C:\Datos\informe.csv, which exists, so the
        // question names that file. "nuevo.txt" stays as it is.
        const char* extension;
        const char* escrito;
        // In the order they should appear; empty means that no box is expected.
        std::vector<Caja> cajas;
        const char* elegido; // null: the dialog stays open
    };
    constexpr auto ABRIR = pi::FileDialogKind::Open;
    constexpr auto GUARDAR = pi::FileDialogKind::Save;
    constexpr uint32_t EXISTE = pi::OFN_FILEMUSTEXIST | pi::OFN_NOCHANGEDIR;
    constexpr uint32_t RUTA = pi::OFN_PATHMUSTEXIST | pi::OFN_NOCHANGEDIR;
    constexpr uint32_t REEMPLAZAR = pi::OFN_OVERWRITEPROMPT | RUTA;
    // The tail of the message. The row puts the full path before it, so the text also checks how
    // the typed name was resolved: "falta.cpi" is reported as C:\castamar\falta.cpi.
    const std::string noArchivo =
        "\rNo se encuentra el archivo.\rCompruebe que el nombre de archivo es correcto.";
    const std::string noRuta =
        "\rNo se encuentra la ruta de acceso.\rCompruebe que la ruta de acceso es correcta.";
    // The questions, answered no and yes.
    const std::string crear = "C:\\castamar\\nuevo.cpi\rEste archivo no existe.\r\xBF"
                              "Desea crearlo?";
    // The literal is split after \xBF because a hexadecimal escape takes every hex digit that
    // follows, and the "D" of "Desea" is one: unsplit, it would read as \xBFD. The same holds for
    // the question above.
    const std::string reemplazar = " ya existe.\r\xBF"
                                   "Desea reemplazarlo?";
    // Answering no keeps the dialog open with nothing chosen; answering yes accepts the same name.
    const Caja crearNo{crear, PREGUNTA, pi::IDNO}, crearSi{crear, PREGUNTA, pi::IDYES};
    const Caja demoNo{"C:\\castamar\\demo.cpi" + reemplazar, PREGUNTA, pi::IDNO};
    const Caja demoSi{"C:\\castamar\\demo.cpi" + reemplazar, PREGUNTA, pi::IDYES};
    const Caja informeSi{"C:\\Datos\\informe.csv" + reemplazar, PREGUNTA, pi::IDYES};
    // Shared by the rows with OFN_FILEMUSTEXIST and with OFN_PATHMUSTEXIST: when the folder is
    // missing, the message is about the path even if the file was required too.
    const Caja sinRuta{"C:\\castamar\\nada\\x.cpi" + noRuta, AVISO, pi::IDOK};
    // clang-format off
    const Caso casos[] = {
        {"un archivo de la carpeta", ABRIR, EXISTE, "", "demo.cpi", {}, "C:\\castamar\\demo.cpi"},
        {"con otras mayúsculas, como está guardado", ABRIR, EXISTE, "", "OTRA.cpi", {}, "C:\\castamar\\Otra.CPI"},
        {"una ruta completa", ABRIR, EXISTE, "", "c:\\DATOS\\Informe.CSV", {}, "C:\\Datos\\informe.csv"},
        {"una ruta relativa", ABRIR, EXISTE, "", "..\\Datos\\.\\informe.csv", {}, "C:\\Datos\\informe.csv"},
        {"desde la raíz de la unidad", ABRIR, EXISTE, "", "\\Datos\\informe.csv", {}, "C:\\Datos\\informe.csv"},
        {"entre comillas", ABRIR, EXISTE, "", "\"demo.cpi\"", {}, "C:\\castamar\\demo.cpi"},
        {"el archivo debe existir", ABRIR, EXISTE, "", "falta.cpi", {{"C:\\castamar\\falta.cpi" + noArchivo, AVISO, pi::IDOK}}, nullptr},
        {"su carpeta también", ABRIR, EXISTE, "", "nada\\x.cpi", {sinRuta}, nullptr},
        {"la carpeta debe existir", ABRIR, RUTA, "", "nada\\x.cpi", {sinRuta}, nullptr},
        {"y el archivo no", ABRIR, RUTA, "", "nuevo.cpi", {}, "C:\\castamar\\nuevo.cpi"},
        {"sin opciones, lo escrito", ABRIR, 0, "", "nada\\x.cpi", {}, "C:\\castamar\\nada\\x.cpi"},
        {"preguntar antes de crear: no", ABRIR, RUTA | pi::OFN_CREATEPROMPT, "", "nuevo.cpi", {crearNo}, nullptr},
        {"preguntar antes de crear: sí", ABRIR, RUTA | pi::OFN_CREATEPROMPT, "", "nuevo.cpi", {crearSi}, "C:\\castamar\\nuevo.cpi"},
        {"guardar uno nuevo", GUARDAR, REEMPLAZAR, "", "nuevo.cpi", {}, "C:\\castamar\\nuevo.cpi"},
        {"guardar sobre uno que existe: no", GUARDAR, REEMPLAZAR, "", "demo.cpi", {demoNo}, nullptr},
        {"guardar sobre uno que existe: sí", GUARDAR, REEMPLAZAR, "", "demo.cpi", {demoSi}, "C:\\castamar\\demo.cpi"},
        {"guardar sin preguntar", GUARDAR, RUTA, "", "demo.cpi", {}, "C:\\castamar\\demo.cpi"},
        {"la extensión por omisión", GUARDAR, REEMPLAZAR, "csv", "..\\Datos\\resumen", {}, "C:\\Datos\\resumen.csv"},
        {"la extensión por omisión, sobre uno que existe", GUARDAR, REEMPLAZAR, "csv", "..\\Datos\\informe", {informeSi}, "C:\\Datos\\informe.csv"},
        {"con extensión, ninguna más", GUARDAR, REEMPLAZAR, "csv", "nuevo.txt", {}, "C:\\castamar\\nuevo.txt"},
        {"un nombre que no vale", ABRIR, RUTA, "", "a<b.cpi", {{"a<b.cpi\rEl nombre de archivo no es v\xE1lido.", AVISO, pi::IDOK}}, nullptr},
        {"una unidad sin disco", ABRIR, EXISTE, "", "d:", {{"La unidad d: no est\xE1 disponible.", AVISO, pi::IDOK}}, nullptr},
        {"una unidad que no hay", ABRIR, EXISTE, "", "q:\\x.cpi", {{"Q:\\x.cpi" + noRuta, AVISO, pi::IDOK}}, nullptr},
    };
    // clang-format on
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        auto p = peticion(caso.opciones, caso.tipo);
        p.defaultExtension = caso.extension;
        FileDialog d(p);
        // The boxes carry the title of the dialog they belong to, which depends on its kind.
        const std::string titulo = caso.tipo == GUARDAR ? "Guardar como" : "Abrir";
        // Queued before typing, because the boxes come up while Enter is being handled.
        for (const Caja& c : caso.cajas)
            guion.esperar(titulo, c.texto, c.estilo, c.respuesta);
        d.show();
        escribir(d, QString::fromStdString(platform::encoding::toUtf8(caso.escrito)));
        // Nothing may be left over: a scripted box that never appeared fails the row even if the
        // chosen path is right.
        EXPECT_EQ(guion.pendientes(), 0u);
        if (caso.elegido) {
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_EQ(d.chosen(), caso.elegido);
        } else {
            // Both are checked, since a dialog that closed by being rejected would also have a
            // result other than Accepted.
            EXPECT_TRUE(d.isVisible());
            EXPECT_NE(d.result(), QDialog::Accepted);
        }
    }
}

// A caller that names no folder, or one without a drive, or one that is not
// there, from a program that lives on the host and runs in a host folder (as
// this test does): the dialog opens on the machine's C:, never on the
// host's z:.
TEST_F(DialogoFichero, SinCarpetaDesdeElAnfitrionSeAbreEnC) {
    // The precondition of the whole test: started from a folder of the machine's C:, the cases
    // below would prove nothing about the host's drive.
    ASSERT_EQ(platform::files::currentDirectory().substr(0, 3), "Z:\\");
    for (const char* inicial : {"", "\\", "castamar", "C:\\no\\existe", "\\no\\existe"}) {
        SCOPED_TRACE(inicial);
        auto p = peticion();
        p.initialDirectory = inicial;
        const char* esperada = std::string(inicial) == "castamar" ? "C:\\castamar" : "C:\\";
        EXPECT_EQ(FileDialog(p).folder(), esperada);
        // Saving with an offered name that has no folder must open in the same place as opening
        // without one.
        p.kind = pi::FileDialogKind::Save;
        p.fileName = "resumen.csv";
        EXPECT_EQ(FileDialog(p).folder(), esperada);
    }
    // The host's drive when the caller names it.
    auto p = peticion();
    p.initialDirectory = "z:\\";
    EXPECT_EQ(FileDialog(p).folder(), "Z:\\");
}

// The same from a program installed in the machine: its folder. It runs as
// this test program copied to C:\castamar\ and started from a host folder.
TEST(DialogoFicheroInstalado, DISABLED_HijoQueComprueba) {
    // Run only by DialogoFicheroInstalado.SeAbreEnLaCarpetaDelPrograma, which
    // names its machine (a test program forgets MIRASOL_MAQUINA).
    const char* raiz = std::getenv("DIALOGO_MAQUINA");
    ASSERT_TRUE(raiz);
    // Set before the dialog is built and before any path is asked for, since the machine's paths
    // are worked out from this root.
    platform::machine::setRoot(raiz);
    aplicacionConAspecto();
    // Left as constructed, with no folder, filter or name, so the folder can only come from the
    // dialog's own choice.
    pi::OpenFileRequest p;
    EXPECT_EQ(platform::process::ownPath(), "C:\\castamar\\dialogo.exe");
    EXPECT_EQ(FileDialog(p).folder(), "C:\\castamar");
    p.initialDirectory = "C:\\no\\existe";
    EXPECT_EQ(FileDialog(p).folder(), "C:\\castamar");
    // The root is a folder that exists, so it is used as asked; the program's folder stands in
    // only for a missing or unnamed one.
    p.initialDirectory = "\\";
    EXPECT_EQ(FileDialog(p).folder(), "C:\\");
}

// Starts this same test binary again from inside a temporary machine and lets
// DISABLED_HijoQueComprueba do the checking there, since a process cannot change where its own
// executable lies.
TEST(DialogoFicheroInstalado, SeAbreEnLaCarpetaDelPrograma) {
    prueba::MaquinaTemporal maquina;
    prueba::crearUnidades(maquina.raiz());
    const fs::path programa = maquina.raiz() / "c" / "castamar" / "dialogo.exe";
    fs::create_directories(programa.parent_path());
    // On Linux /proc/self/exe leads to the running binary. It is copied, not linked, because a
    // link would resolve back to the original place and the child would not see itself in
    // C:\castamar.
    fs::copy_file("/proc/self/exe", programa);
    fs::permissions(programa, fs::perms::owner_all);
    QProcess hijo;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    // Added to a copy of the system environment, so the child keeps the rest of the settings it
    // needs to run. Its working directory is not set, so it inherits this test's host folder.
    entorno.insert("DIALOGO_MAQUINA", QString::fromStdString(maquina.raiz().string()));
    hijo.setProcessEnvironment(entorno);
    // Standard error joins standard output, so the failure message below shows both.
    hijo.setProcessChannelMode(QProcess::MergedChannels);
    hijo.start(QString::fromStdString(programa.string()),
               {"--gtest_also_run_disabled_tests",
                "--gtest_filter=DialogoFicheroInstalado.DISABLED_HijoQueComprueba"});
    // False if the child could not start or is still running after a minute; its exit code would
    // mean nothing then.
    ASSERT_TRUE(hijo.waitForFinished(60000));
    // The test program exits with 0 only if no check failed, so the child's failures surface here
    // along with its output.
    EXPECT_EQ(hijo.exitCode(), 0) << hijo.readAll().toStdString();
}

// The order of the two rounds counts: the one with OFN_NOCHANGEDIR must leave the directory at
// "ayuda", and the one without it then moves it to C:\Datos.
TEST_F(DialogoFichero, SinNoCambiarDirectorioElDirectorioActualPasaALaCarpetaDelArchivo) {
    fs::current_path(maquina.raiz() / "c" / "castamar" / "ayuda");
    for (uint32_t opciones : {pi::OFN_FILEMUSTEXIST | pi::OFN_NOCHANGEDIR, pi::OFN_FILEMUSTEXIST}) {
        FileDialog d(peticion(opciones));
        d.show();
        escribir(d, "..\\..\\Datos\\informe.csv");
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(platform::files::currentDirectory(),
                  opciones & pi::OFN_NOCHANGEDIR ? "C:\\castamar\\ayuda" : "C:\\Datos");
    }
}

// One dialog goes through the whole walk, so each step starts from the folder, type and name that
// the step before left.
TEST_F(DialogoFichero, CarpetasTiposYUnidades) {
    FileDialog d(peticion());
    d.show();
    auto* nombre = hijo<QLineEdit>(d, "fileName");
    auto* archivos = hijo<QListWidget>(d, "fileList");
    auto* carpetas = hijo<QListWidget>(d, "folderList");
    auto* tipos = hijo<QComboBox>(d, "fileTypes");
    auto* unidades = hijo<QComboBox>(d, "drives");

    // A folder typed opens it; so does ".."; the name box keeps the types.
    escribir(d, "iconos");
    EXPECT_EQ(d.folder(), "C:\\castamar\\Iconos");
    EXPECT_EQ(nombre->text(), "*.cpi");
    escribir(d, "..");
    EXPECT_EQ(d.folder(), "C:\\castamar");
    // Patterns typed list the folder by them, also after a folder.
    escribir(d, "*.txt;*.CSV");
    // Patterns are separated by semicolons. This folder has no .csv file, so only the .txt shows.
    EXPECT_EQ(textos(archivos), QStringList{"leeme.txt"});
    escribir(d, "..\\datos\\*.csv");
    EXPECT_EQ(d.folder(), "C:\\Datos");
    EXPECT_EQ(textos(archivos), QStringList{"informe.csv"});
    EXPECT_TRUE(d.isVisible());

    // Enter in the folder list opens the folder chosen there, and no more.
    carpetas->setFocus();
    carpetas->setCurrentRow(0); // c:\ .
    QTest::keyClick(carpetas, Qt::Key_Return);
    EXPECT_EQ(d.folder(), "C:\\");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(textos(carpetas), (QStringList{"c:\\", "castamar", "Datos", "WINDOWS"}));
    // Row 1 is "castamar" in the list just checked; the keypad's Enter must work like Return.
    carpetas->setCurrentRow(1);
    QTest::keyClick(carpetas, Qt::Key_Enter);
    EXPECT_EQ(d.folder(), "C:\\castamar");

    // Another type lists other files; a pattern in the name box follows it.
    tipos->setFocus();
    QTest::keyClick(tipos, Qt::Key_Down);
    EXPECT_EQ(tipos->currentIndex(), 1);
    EXPECT_EQ(textos(archivos), (QStringList{"demo.cpi", "leeme.txt", "Otra.CPI"}));
    EXPECT_EQ(nombre->text(), "*.*");

    // A drive without its disc says so and stays where it was; another opens
    // at its root.
    guion.esperar("Abrir", "La unidad d: no est\xE1 disponible.", AVISO, pi::IDOK);
    unidades->setFocus();
    QTest::keyClick(unidades, Qt::Key_Down);
    EXPECT_EQ(guion.pendientes(), 0u);
    EXPECT_EQ(d.folder(), "C:\\castamar");
    EXPECT_EQ(unidades->currentText(), "c:");
    // setCurrentIndex alone does not emit activated, which Qt keeps for a choice made by the user,
    // so the signal is sent by hand. Index 2 is "z:"; the Down key would stop at "d:" again.
    unidades->setCurrentIndex(2);
    emit unidades->activated(2);
    EXPECT_EQ(d.folder(), "Z:\\");

    // Moving through the file list puts the name in the box; Enter takes it.
    escribir(d, "c:\\castamar");
    archivos->setFocus();
    // The type is still "*.*", so row 0 is "demo.cpi" and one Down reaches "leeme.txt".
    archivos->setCurrentRow(0);
    QTest::keyClick(archivos, Qt::Key_Down);
    EXPECT_EQ(nombre->text(), "leeme.txt");
    QTest::keyClick(archivos, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.chosen(), "C:\\castamar\\leeme.txt");
}

TEST_F(DialogoFichero, DesdeElTeclado) {
    FileDialog d(peticion());
    d.show();
    d.activateWindow();
    // Until the window is active there may be no focus widget, and the keys below are sent to that
    // widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    // Names the focused control, with a text for none, so a lost focus shows up as a failed
    // comparison.
    auto foco = [&] {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName().toStdString() : std::string("(nada)");
    };
    EXPECT_EQ(foco(), "fileName");
    // Tab goes column by column, and round.
    std::vector<std::string> orden;
    // Seven steps for seven stops: the last one must come back to "fileName", where the focus
    // started.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        orden.push_back(foco());
    }
    EXPECT_EQ(orden, (std::vector<std::string>{"fileList", "fileTypes", "folderList", "drives",
                                               "okButton", "cancelButton", "fileName"}));
    // The labels' access keys.
    const std::pair<char, const char*> atajos[] = {
        {'C', "folderList"}, {'M', "fileTypes"}, {'U', "drives"}, {'N', "fileName"}};
    // Each letter is the one marked in a label, and the label passes the focus on to its buddy.
    for (const auto& [tecla, destino] : atajos) {
        QTest::keyClick(QApplication::focusWidget(), tecla, Qt::AltModifier);
        EXPECT_EQ(foco(), destino) << "Alt+" << tecla;
    }
    // Aceptar is the default button wherever Enter goes.
    EXPECT_TRUE(hijo<QPushButton>(d, "okButton")->isDefault());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(DialogoFichero, CadaControlTieneNombreYPapel) {
    FileDialog d(peticion());
    d.show();
    // The search goes through all levels, so it also meets the inner widgets of compound controls;
    // the filter keeps those a user could reach with the focus.
    for (QWidget* w : d.findChildren<QWidget*>()) {
        if (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(&d) || !w->isEnabled())
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        // Stops the test here, because the lines below use the pointer.
        ASSERT_TRUE(a) << w->objectName().toStdString();
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
        EXPECT_NE(a->role(), QAccessible::NoRole) << w->objectName().toStdString();
    }
}

TEST_F(DialogoFichero, AspectoDeAbrirYDeGuardarComo) {
    FileDialog abrir(peticion());
    capturar(abrir, "dialogo_abrir");
    auto p = peticion(pi::OFN_OVERWRITEPROMPT, pi::FileDialogKind::Save);
    p.title = "Exportar llamadas";
    p.filter = "Texto separado por comas (*.csv)|*.csv";
    p.fileName = "llamadas.csv";
    FileDialog guardar(p);
    EXPECT_EQ(guardar.windowTitle(), "Exportar llamadas");
    QStringList rotulos;
    // Only labels tied to a control are collected; "folderPath", which just shows the folder, is
    // not among them. Saving changes the wording of the type label and its access key.
    for (QLabel* l : guardar.findChildren<QLabel*>())
        if (l->buddy())
            rotulos << l->text();
    EXPECT_EQ(rotulos, (QStringList{"&Nombre de archivo:", "&Carpetas:",
                                    "&Guardar archivo como tipo:", "&Unidades:"}));
    capturar(guardar, "dialogo_guardar");
    // Well inside a 640 x 480 screen.
    EXPECT_LE(abrir.width(), 560);
    EXPECT_LE(abrir.height(), 360);
}

TEST_F(DialogoFichero, UnaMaquinaSinUnidadesNoMuestraNingunDialogo) {
    fs::remove_all(maquina.raiz() / "unidades");
    // The directory is there again but empty, so the machine has no drives. Removing it took away
    // the links only, not the folders they led to.
    fs::create_directories(maquina.raiz() / "unidades");
    FileDialog d(peticion());
    EXPECT_FALSE(d.usable());
    // The full call must return by itself with no choice made; nothing here could answer a dialog
    // that opened.
    EXPECT_EQ(qtadapter::chooseFile(peticion()), std::nullopt);
}

} // namespace
