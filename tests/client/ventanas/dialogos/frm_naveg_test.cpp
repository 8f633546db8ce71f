// The browser dialog frmNaveg and the browser functions: the icon of a
// program file, automatic configuration of a registry browser and of an
// INI-file browser installed under the machine's folders, manual
// configuration with the command-line checks, activation of a browser that
// has gone, deletion of the active browser, closing without one, the
// what's-this topics, and the screenshots of both pages.
#include "bombeo_qt.h"
#include "comun/iconos.h"
#include "comun/ventanas_qt.h"
#include "dialogos/frm_naveg.h"
#include "maquina_cliente.h"
#include "nucleo/rutas.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

using namespace prueba;
using namespace cliente;
namespace fs = std::filesystem;

namespace {

const std::string NAVEGADORES = "Software\\Castamar\\Mirasol\\navegadores";
const std::string PROGRAMAS = "C:\\Archivos de programa\\";

void p16(std::string& b, size_t en, uint32_t v) {
    b[en] = char(v & 0xFF);
    b[en + 1] = char(v >> 8 & 0xFF);
}
void p32(std::string& b, size_t en, uint32_t v) {
    p16(b, en, v & 0xFFFF);
    p16(b, en + 2, v >> 16);
}

// A 32 x 32 icon image of one colour (BITMAPINFOHEADER, 32-bit pixels, AND
// mask), as a program's RT_ICON resource holds it.
std::string imagenIcono(QRgb color) {
    std::string b(40 + 32 * 32 * 4 + 32 * 4, '\0');
    p32(b, 0, 40);
    p32(b, 4, 32);
    p32(b, 8, 64);
    p16(b, 12, 1);
    p16(b, 14, 32);
    for (int i = 0; i < 32 * 32; ++i)
        p32(b, 40 + size_t(i) * 4, color | 0xFF000000u);
    return b;
}

// A PE32 program with one icon group (icon 1) in its resources.
std::string programaConIcono(QRgb color) {
    std::string imagen = imagenIcono(color);
    std::string grupo(20, '\0');
    p16(grupo, 2, 1);
    p16(grupo, 4, 1);
    grupo[6] = 32;
    grupo[7] = 32;
    p16(grupo, 10, 1);
    p16(grupo, 12, 32);
    p32(grupo, 14, uint32_t(imagen.size()));
    p16(grupo, 18, 1);

    std::string arbol(0xA0, '\0');
    auto directorio = [&](size_t en, std::initializer_list<std::pair<uint32_t, uint32_t>> e) {
        p16(arbol, en + 14, uint32_t(e.size()));
        size_t i = en + 16;
        for (auto [id, destino] : e) {
            p32(arbol, i, id);
            p32(arbol, i + 4, destino);
            i += 8;
        }
    };
    const uint32_t SUB = 0x80000000u, RVA = 0x1000;
    directorio(0x00, {{3, SUB | 0x20}, {14, SUB | 0x38}});
    directorio(0x20, {{1, SUB | 0x50}});
    directorio(0x38, {{1, SUB | 0x68}});
    directorio(0x50, {{0x409, 0x80}});
    directorio(0x68, {{0x409, 0x90}});
    p32(arbol, 0x80, RVA + 0xA0);
    p32(arbol, 0x84, uint32_t(imagen.size()));
    p32(arbol, 0x90, RVA + 0xA0 + uint32_t(imagen.size()));
    p32(arbol, 0x94, uint32_t(grupo.size()));
    arbol += imagen + grupo;

    std::string pe(0x200, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    p32(pe, 0x3C, 0x40);
    pe.replace(0x40, 4, std::string("PE\0\0", 4));
    p16(pe, 0x44, 0x14C);
    p16(pe, 0x46, 1);
    p16(pe, 0x54, 0xE0);
    p16(pe, 0x58, 0x10B);
    p32(pe, 0x58 + 92, 16);
    p32(pe, 0xB8 + 16, RVA);
    p32(pe, 0xB8 + 20, uint32_t(arbol.size()));
    size_t s = 0x58 + 0xE0;
    pe.replace(s, 5, ".rsrc");
    p32(pe, s + 8, uint32_t(arbol.size()));
    p32(pe, s + 12, RVA);
    p32(pe, s + 16, uint32_t(arbol.size()));
    p32(pe, s + 20, 0x200);
    return pe + arbol;
}

TEST(IconoDeEjecutable, GrupoDeIconosYFicherosSinIcono) {
    aplicacionCliente();
    QPixmap icono;
    ASSERT_TRUE(IconoDeBytes(programaConIcono(qRgb(200, 0, 0)), &icono));
    EXPECT_EQ(icono.size(), QSize(32, 32));
    EXPECT_EQ(icono.toImage().pixel(16, 16), qRgb(200, 0, 0));
    std::string pe = programaConIcono(qRgb(0, 0, 200));
    const std::pair<const char*, std::string> sinIcono[] = {
        {"vacío", ""},
        {"un programa del anfitrión", "\x7F"
                                      "ELF\2\1\1"},
        {"cortado", pe.substr(0, 0x2A0)},
        {"recursos fuera del fichero",
         [&] {
             std::string r = pe;
             p32(r, 0x58 + 0xE0 + 20, 0x7FFFFFF0);
             return r;
         }()},
    };
    for (const auto& [que, bytes] : sinIcono)
        EXPECT_FALSE(IconoDeBytes(bytes, &icono)) << que;
}

class Navegadores : public MaquinaCliente {
protected:
    void SetUp() override {
        MaquinaCliente::SetUp();
        crearVentana();
        IniciarTablasNavegadores();
    }
    void TearDown() override {
        dialogo.reset();
        MaquinaCliente::TearDown();
    }
    void programa(const std::string& ruta, const std::string& bytes) {
        fs::create_directories(fs::path(rutaAnfitrion(ruta)).parent_path());
        std::ofstream(rutaAnfitrion(ruta), std::ios::binary) << bytes;
    }
    frmNaveg* abrir() {
        dialogo = std::make_unique<frmNaveg>(ventana.get());
        dialogo->show();
        QApplication::processEvents();
        return dialogo.get();
    }
    std::optional<std::string> valor(const std::string& navegador, const std::string& nombre) {
        return leerTexto(cliente::HKEY_CURRENT_USER, NAVEGADORES + "\\" + navegador, nombre);
    }
    std::optional<uint32_t> numero(const std::string& navegador, const std::string& nombre) {
        uint32_t n = 0;
        if (!LeerRegistro(cliente::HKEY_CURRENT_USER, NAVEGADORES + "\\" + navegador, nombre, &n))
            return std::nullopt;
        return n;
    }
    std::string activo() { return ObtenerNavegadorActivo(); }
    // The configured browsers, sorted (the store's order is its own).
    QStringList lista(QTreeWidget* l) {
        QStringList r;
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            r << l->topLevelItem(i)->text(0);
        r.sort();
        return r;
    }
    QStringList lista(QListWidget* l) {
        QStringList r;
        for (int i = 0; i < l->count(); ++i)
            r << l->item(i)->text();
        return r;
    }
    void elegir(QTreeWidget* l, const QString& texto) {
        auto e = l->findItems(texto, Qt::MatchExactly);
        ASSERT_EQ(e.size(), 1) << texto.toStdString();
        l->setCurrentItem(e[0]);
        emit l->itemClicked(e[0], 0);
    }
    void elegir(QListWidget* l, const QString& texto) {
        auto e = l->findItems(texto, Qt::MatchExactly);
        ASSERT_EQ(e.size(), 1) << texto.toStdString();
        l->setCurrentItem(e[0]);
        emit l->itemClicked(e[0]);
    }
    void captura(const QString& nombre) {
        QApplication::processEvents();
        dialogo->grab().save(carpetaCapturas() + "/" + nombre + ".png");
    }
    // An INI-file browser stored by hand, as the dialog stores one.
    void registrar(const std::string& nombre, const std::string& exe) {
        std::string k = NAVEGADORES + "\\" + nombre;
        EscribirRegistro(cliente::HKEY_CURRENT_USER, k, "tipo", uint32_t(0));
        EscribirRegistro(cliente::HKEY_CURRENT_USER, k, "pathExe", std::string_view(exe));
        EscribirRegistro(cliente::HKEY_CURRENT_USER, k, "pathIni", "C:\\WINDOWS\\x.ini");
        EscribirRegistro(cliente::HKEY_CURRENT_USER, k, "claveRaiz", uint32_t(0));
        EscribirRegistro(cliente::HKEY_CURRENT_USER, k, "seccion", "Main");
        EscribirRegistro(cliente::HKEY_CURRENT_USER, k, "clave", "Home Page");
    }
    std::unique_ptr<frmNaveg> dialogo;
};

TEST_F(Navegadores, ConfiguracionAutomatica) {
    // Internet Explorer under the program-files folder (with its icon);
    // NCSA Mosaic through App Paths, without an icon, with its INI file in
    // the Windows directory.
    const std::string ie = PROGRAMAS + "Plus!\\Microsoft Internet\\iexplore.exe";
    programa(ie, programaConIcono(qRgb(0, 128, 0)));
    programa("C:\\mosaic\\mosaic.exe", "\x7F"
                                       "ELF");
    programa("C:\\WINDOWS\\mosaic.ini", "[Main]\r\n");
    escribirTexto(cliente::HKEY_LOCAL_MACHINE,
                  "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\mosaic.exe", "",
                  "C:\\mosaic\\mosaic.exe");

    frmNaveg* d = abrir();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Configuración de navegadores"));
    EXPECT_EQ(d->size(), QSize(465, 430));
    EXPECT_EQ(lista(d->listaNavegadoresComerciales),
              (QStringList{"Microsoft Internet Explorer", "Netscape", "NCSA Mosaic",
                           "Spy Glass Mosaic", "Spy Glass Enhanced Mosaic"}));
    EXPECT_FALSE(d->cmdAnadirAutomatico->isEnabled());

    // The first browser becomes active without a question.
    aviso("El navegador Microsoft Internet Explorer\rse ha configurado correctamente.");
    elegir(d->listaNavegadoresComerciales, "Microsoft Internet Explorer");
    EXPECT_TRUE(d->cmdAnadirAutomatico->isEnabled());
    d->cmdAnadirAutomatico->click();
    const std::string IE = "Microsoft Internet Explorer";
    EXPECT_EQ(numero(IE, "tipo"), 1u);
    EXPECT_EQ(valor(IE, "pathExe"), ie);
    EXPECT_FALSE(valor(IE, "pathIni"));
    EXPECT_EQ(numero(IE, "claveRaiz"), 0x80000001u);
    EXPECT_EQ(valor(IE, "seccion"), "Software\\Microsoft\\Internet Explorer\\Main");
    EXPECT_EQ(valor(IE, "clave"), "Start Page");
    EXPECT_EQ(activo(), IE);
    EXPECT_EQ(d->lblNavegadorActivo->text(), QString::fromStdString(IE));
    EXPECT_EQ(d->CuadroNavegadorActivo->pixmap().toImage().pixel(16, 16), qRgb(0, 128, 0));

    // Another one: asked whether it becomes active (No).
    pregunta("El navegador NCSA Mosaic se ha configurado correctamente.\r¿Desea que Mirasol lo "
             "utilice cuando se conecte a un servidor WWW?",
             ui::IDNO);
    elegir(d->listaNavegadoresComerciales, "NCSA Mosaic");
    d->cmdAnadirAutomatico->click();
    EXPECT_EQ(numero("NCSA Mosaic", "tipo"), 0u);
    EXPECT_EQ(valor("NCSA Mosaic", "pathIni"), "C:\\WINDOWS\\mosaic.ini");
    EXPECT_EQ(valor("NCSA Mosaic", "seccion"), "Main");
    EXPECT_EQ(valor("NCSA Mosaic", "clave"), "Home Page");
    EXPECT_EQ(numero("NCSA Mosaic", "claveRaiz"), 0u);
    EXPECT_EQ(activo(), IE);
    EXPECT_EQ(lista(d->ListaNavegadores),
              (QStringList{"Microsoft Internet Explorer", "NCSA Mosaic"}));
    EXPECT_EQ(lista(d->listaNavegadoresComerciales),
              (QStringList{"Netscape", "Spy Glass Mosaic", "Spy Glass Enhanced Mosaic"}));
    // The program with an icon has its own image; the other the default.
    EXPECT_TRUE(d->IconosNavegadores.count(IE));
    EXPECT_FALSE(d->IconosNavegadores.count("NCSA Mosaic"));

    // Spy Glass is looked for neither in App Paths nor under the program
    // files: the file dialog, filtered on its program; cancelled, nothing.
    escribirTexto(cliente::HKEY_LOCAL_MACHINE,
                  "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\smosaic.exe", "",
                  "C:\\mosaic\\mosaic.exe");
    cajas.esperarFichero(std::nullopt);
    elegir(d->listaNavegadoresComerciales, "Spy Glass Mosaic");
    d->cmdAnadirAutomatico->click();
    ASSERT_EQ(cajas.ficheros().size(), 1u);
    EXPECT_EQ(cajas.ficheros()[0].title, "Busque el archivo ejecutable de su navegador");
    EXPECT_FALSE(ExisteClave({cliente::HKEY_CURRENT_USER, NAVEGADORES + "\\Spy Glass Mosaic", ""}));
    captura("frmNaveg-general");
    capturarCajas(cajas.cajas(), "frmNaveg-automatica");
}

TEST_F(Navegadores, NetscapeDe16BitsConSuIni) {
    programa(PROGRAMAS + "Netscape\\Program\\netscape.exe", "MZ 16 bits");
    programa("C:\\WINDOWS\\netscape.ini", "[Main]\r\n");
    frmNaveg* d = abrir();
    pregunta("El ejecutable seleccionado esta diseñado para Windows 3.1x\rDesea instalarlo de "
             "todas formas?",
             ui::IDYES);
    aviso("El navegador Netscape\rse ha configurado correctamente.");
    elegir(d->listaNavegadoresComerciales, "Netscape");
    d->cmdAnadirAutomatico->click();
    EXPECT_EQ(numero("Netscape", "tipo"), 0u);
    EXPECT_EQ(valor("Netscape", "pathIni"), "C:\\WINDOWS\\netscape.ini");
    EXPECT_EQ(valor("Netscape", "clave"), "Home Page");
}

TEST_F(Navegadores, ConfiguracionManual) {
    fs::create_directory_symlink(maquina.raiz(), maquina.raiz() / "unidades" / "r:");
    escribirTexto(cliente::HKEY_LOCAL_MACHINE, "Plataforma\\Unidades", "r", "CDROM");
    programa("C:\\WINDOWS\\navsis.ini", "[Main]\r\n");
    frmNaveg* d = abrir();
    d->Agenda->setCurrentIndex(1);
    EXPECT_TRUE(d->Hojas[1]->isVisible());
    EXPECT_FALSE(d->Hojas[0]->isVisible());
    EXPECT_TRUE(d->opcionRegistro->isChecked());
    EXPECT_EQ(d->lblSeccion->text(), QStringLiteral("Clave:"));
    EXPECT_EQ(lista(d->listaClavesRaiz), (QStringList{"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                                      "HKEY_LOCAL_MACHINE", "HKEY_USERS"}));
    d->txtNombreNavegador->setText("Navegador del sistema");
    d->txtSeccion->setText("Main");
    d->txtClave->setText("Home Page");
    // "&Examinar": Cancelar leaves the command line as it was, a choice
    // replaces it.
    d->txtPathExe->setText("C:\\WINDOWS\\tecleado.exe");
    cajas.esperarFichero(std::nullopt);
    d->cmdExaminar->click();
    EXPECT_EQ(d->txtPathExe->text(), QStringLiteral("C:\\WINDOWS\\tecleado.exe"));
    cajas.esperarFichero("C:\\WINDOWS\\navsis.exe");
    d->cmdExaminar->click();
    EXPECT_EQ(d->txtPathExe->text(), QStringLiteral("C:\\WINDOWS\\navsis.exe"));
    ASSERT_EQ(cajas.ficheros().size(), 2u);
    EXPECT_EQ(cajas.ficheros()[1].filter, "Ficheros ejecutables|*.exe");
    EXPECT_FALSE(d->cmdAnadirManual->isEnabled()) << "no root key chosen";
    d->opcionIni->click();
    EXPECT_EQ(d->lblSeccion->text(), QStringLiteral("Sección:"));
    EXPECT_EQ(d->lblClave->text(), QStringLiteral("Variable:"));
    EXPECT_FALSE(d->listaClavesRaiz->isVisible());
    EXPECT_TRUE(d->cmdAnadirManual->isEnabled());
    captura("frmNaveg-avanzada");

    // The command-line checks, each emptying the command line.
    const std::pair<const char*, const char*> malas[] = {
        {"navsis.exe", "La línea de comando debe especificarse\rcon la ruta absoluta, incluida la "
                       "unidad.\rPor ejemplo, c:\\ruta\\fichero.exe"},
        {"Q:\\navsis.exe", "La unidad Q: no es válida."},
        {"r:\\navsis.exe", "La unidad r: no corresponde a un disco fijo."},
        {"C:\\WINDOWS\\navsis.ini", "El fichero especificado no existe o no es ejecutable."},
    };
    for (const auto& [linea, texto] : malas) {
        d->txtPathExe->setText(linea);
        error(texto);
        d->cmdAnadirManual->click();
        EXPECT_TRUE(d->txtPathExe->text().isEmpty()) << linea;
    }
    d->txtPathExe->setText("C:\\WINDOWS\\navsis.exe");
    aviso("El navegador Navegador del sistema\rse ha configurado correctamente.");
    d->cmdAnadirManual->click();
    EXPECT_EQ(numero("Navegador del sistema", "tipo"), 0u);
    EXPECT_EQ(valor("Navegador del sistema", "pathExe"), "C:\\WINDOWS\\navsis.exe");
    EXPECT_EQ(valor("Navegador del sistema", "pathIni"), "C:\\WINDOWS\\navsis.ini");
    EXPECT_EQ(activo(), "Navegador del sistema");
    EXPECT_TRUE(d->txtNombreNavegador->text().isEmpty());
    EXPECT_TRUE(d->opcionRegistro->isChecked());

    // Stored again and "No" to changing it: the old record and the error.
    d->txtNombreNavegador->setText("Navegador del sistema");
    d->txtPathExe->setText("C:\\WINDOWS\\navdemo.exe");
    d->txtSeccion->setText("Otra");
    d->txtClave->setText("Home Page");
    d->opcionIni->click();
    programa("C:\\WINDOWS\\navdemo.ini", "[Main]\r\n");
    pregunta("El navegador Navegador del sistema ya existe.\r¿Desea modificar su configuración?",
             ui::IDNO);
    error("Mirasol ha detectado que el navegador seleccionado no está\rinstalado correctamente. "
          "Puede deberse a la corrupción de los\rdatos del registro, en cuyo caso deberá instalar "
          "el navegador\rnuevamente. Otra posible causa es que Mirasol no reconozca\rcorrectamente "
          "la versión de su navegador. En tal caso,\rinstálelo manualmente en la página "
          "Configuración Manual.");
    d->cmdAnadirManual->click();
    EXPECT_EQ(valor("Navegador del sistema", "seccion"), "Main");

    // "Propiedades" fills the page from the record.
    d->Agenda->setCurrentIndex(0);
    elegir(d->ListaNavegadores, "Navegador del sistema");
    d->cmdPropiedades->click();
    EXPECT_EQ(d->Agenda->currentIndex(), 1);
    EXPECT_EQ(d->txtPathExe->text(), QStringLiteral("C:\\WINDOWS\\navsis.exe"));
    EXPECT_TRUE(d->opcionIni->isChecked());
    EXPECT_EQ(d->txtClave->text(), QStringLiteral("Home Page"));
    capturarCajas(cajas.cajas(), "frmNaveg-manual");
}

TEST_F(Navegadores, ActivarUnNavegadorDesinstaladoYBorrarElActivo) {
    programa("C:\\nav\\uno.exe", programaConIcono(qRgb(0, 0, 255)));
    registrar("Uno", "C:\\nav\\uno.exe");
    registrar("Ido", "C:\\nav\\ido.exe");
    FijarNavegadorActivo("Uno");
    frmNaveg* d = abrir();
    EXPECT_EQ(lista(d->ListaNavegadores), (QStringList{"Ido", "Uno"}));
    EXPECT_FALSE(d->cmdActivar->isEnabled());

    elegir(d->ListaNavegadores, "Ido");
    EXPECT_TRUE(d->cmdActivar->isEnabled());
    aviso("El navegador seleccionado ha sido desinstalado. Se\reliminará de la lista de "
          "navegadores disponibles\rpara Mirasol. Elija otro navegador activo.");
    d->cmdActivar->click();
    EXPECT_FALSE(ExisteClave({cliente::HKEY_CURRENT_USER, NAVEGADORES + "\\Ido", ""}));
    EXPECT_EQ(lista(d->ListaNavegadores), (QStringList{"Uno"}));
    EXPECT_FALSE(d->cmdActivar->isEnabled());
    EXPECT_EQ(activo(), "Uno");

    elegir(d->ListaNavegadores, "Uno");
    pregunta("¿Está seguro que desea eliminar el navegador Uno?", ui::IDYES);
    d->cmdEliminar->click();
    EXPECT_EQ(activo(), "");
    EXPECT_TRUE(d->lblNavegadorActivo->text().isEmpty());
    EXPECT_TRUE(d->CuadroNavegadorActivo->pixmap().isNull());
    EXPECT_TRUE(lista(d->ListaNavegadores).isEmpty());

    // Closing with no active browser: Yes keeps the dialog, No closes it.
    pregunta("No se ha definido ningún navegador activo.\r¿Desea hacerlo antes de finalizar el "
             "diálogo?",
             ui::IDYES);
    d->cmdTerminar->click();
    EXPECT_TRUE(d->isVisible());
    pregunta("No se ha definido ningún navegador activo.\r¿Desea hacerlo antes de finalizar el "
             "diálogo?",
             ui::IDNO);
    d->cmdTerminar->click();
    EXPECT_FALSE(d->isVisible());
    capturarCajas(cajas.cajas(), "frmNaveg-activar-borrar");
}

// The keys that move the selection along a list act as a click on the item
// they select; the focus entering a list selects nothing and enables
// nothing. "Propiedades" then shows the browser chosen with the keys.
TEST_F(Navegadores, ElTecladoEligeComoUnClic) {
    registrar("Uno", "C:\\nav\\uno.exe");
    registrar("Ido", "C:\\nav\\ido.exe");
    frmNaveg* d = abrir();
    d->activateWindow();
    d->ListaNavegadores->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(prueba::esperarQue([d] { return d->ListaNavegadores->hasFocus(); }));
    EXPECT_FALSE(d->cmdActivar->isEnabled());
    QTest::keyClick(d->ListaNavegadores, Qt::Key_Down);
    QTreeWidgetItem* elegido = d->ListaNavegadores->currentItem();
    ASSERT_TRUE(elegido && elegido->isSelected());
    for (QPushButton* b : {d->cmdActivar, d->cmdEliminar, d->cmdPropiedades})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    d->cmdPropiedades->click();
    EXPECT_EQ(d->txtNombreNavegador->text(), elegido->text(0));
    d->Agenda->setCurrentIndex(0);

    EXPECT_FALSE(d->cmdAnadirAutomatico->isEnabled());
    d->listaNavegadoresComerciales->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d->listaNavegadoresComerciales, Qt::Key_Down);
    ASSERT_TRUE(d->listaNavegadoresComerciales->currentItem());
    EXPECT_TRUE(d->cmdAnadirAutomatico->isEnabled());
}

TEST_F(Navegadores, ActivoDesinstaladoAlAbrir) {
    registrar("Ido", "C:\\nav\\ido.exe");
    FijarNavegadorActivo("Ido");
    aviso("El navegador activo ha sido desinstalado.\rSe eliminará de la lista de navegadores\r"
          "disponibles para Mirasol.");
    frmNaveg* d = abrir();
    EXPECT_TRUE(lista(d->ListaNavegadores).isEmpty());
    EXPECT_EQ(activo(), "");
    EXPECT_FALSE(NavegadorInstalado("Ido"));
}

TEST_F(Navegadores, TemasDeAyuda) {
    frmNaveg* d = abrir();
    const std::pair<QWidget*, int> temas[] = {
        {d->cmdEliminar, 2},         {d->cmdPropiedades, 3},
        {d->cmdAnadirAutomatico, 4}, {d->Agenda, 4},
        {d->cmdActivar, 5},          {d->cmdTerminar, 6},
        {d->ListaNavegadores, 7},    {d->listaNavegadoresComerciales, 9},
        {d->txtNombreNavegador, 12}, {d->txtPathExe, 12},
        {d->cmdExaminar, 13},        {d->opcionIni, 14},
        {d->opcionRegistro, 15},     {d->cmdAnadirManual, 15},
        {d->listaClavesRaiz, 20},    {d->cmdAyudaManual, 22},
        {d->txtSeccion, 17},         {d->txtClave, 19},
    };
    for (const auto& [control, tema] : temas)
        EXPECT_EQ(TemaAyuda(control), tema) << control->objectName().toStdString();
    d->opcionIni->click();
    EXPECT_EQ(TemaAyuda(d->txtSeccion), 16);
    EXPECT_EQ(TemaAyuda(d->txtClave), 18);
    EXPECT_EQ(FicheroAyuda(), DirectorioPrograma() + "navegad.hlp");
    aviso("A continuación, posicione el cursor con la\rinterrogación sobre el elemento del "
          "que\rdesea obtener ayuda y haga clic con el ratón.");
    d->cmdAyudaManual->click();
    EXPECT_TRUE(d->modoAyuda());
}

} // namespace
