// The connection wizard and the connection chooser in process with the
// real mirasol.dll: the chooser's lists for each title, the wizard's
// purposes, the validation table, international access with the country
// chooser, typing a stored name, the modify and delete confirmations, the
// input limits, and screenshots of every page.
#include "bombeo_qt.h"
#include "comun/textos_interfaz.h"
#include "comun/validador.h"
#include "dialogos/form_def_conexion.h"
#include "dialogos/form_sel_conexion.h"
#include "dialogos/frm_sel_pais_ultramar.h"
#include "maquina_cliente.h"
#include "nucleo/conexiones.h"
#include "nucleo/pais.h"
#include "nucleo/ultramar.h"
#include "principal/comandos_conexion.h"

#include <QStyle>
#include <QTest>
#include <algorithm>

using namespace cliente;
using namespace prueba;
namespace pi = platform::interaction;

namespace {

// Drives the dialogs widget by widget and then reads back what reached the registry, so form and
// stored record are checked together. The environment supplies one main window and library for the
// whole program, while the fixture empties the connection and icon keys before each test.
// Connections are seeded through the library, not through the wizard. Message boxes and file
// choosers take their answers from a scripted provider, and modal dialogs from a step registered
// with alAbrirse; both must be in place before the click or call that opens them.
const auto* const entorno =
    ::testing::AddGlobalTestEnvironment(new EntornoCliente(CON_ULTRAMAR | CON_VENTANA, "34"));

// Each connection is a subkey here, named after the connection in machine text. The icon key below
// is laid out the same way, so a name links the two records.
const std::string CONEXIONES = "Software\\Castamar\\Mirasol\\conexiones";
const std::string ICONOS = "Software\\Castamar\\Mirasol\\iconos";

// A connection as the library hands it back, with the padding removed and the password in clear.
struct Registro {
    std::string telefono, identidad, clave;
};

class Asistente : public ::testing::Test {
protected:
    // A member, so each test starts with an empty script. Checking that pendientes() is 0 at the
    // end proves that every queued box was really shown.
    ProveedorGuionizado cajas;

    // The main window outlives the tests, so emptying the registry is not enough: its icons are
    // loaded again from the emptied key, or those of the previous test would remain on it.
    void SetUp() override {
        BorrarClave(HKEY_CURRENT_USER, CONEXIONES);
        BorrarClave(HKEY_CURRENT_USER, ICONOS);
        ASSERT_TRUE(mundo.ventana->CargarIconos());
    }
    // Seeds a connection without passing through the wizard's checks, which lets tests store names
    // the form would refuse. The library answers 1 on success. A failed ASSERT leaves only this
    // helper, and the calling test goes on.
    void definir(const std::string& nombre, const std::string& telefono,
                 const std::string& identidad = "ana@cpi", const std::string& clave = "secreta") {
        ASSERT_EQ(biblioteca().definirConexion(nombre.c_str(), telefono.c_str(), identidad.c_str(),
                                               clave.c_str(), 0x01004d7f),
                  1);
    }
    // Goes through the main window, so the icon appears on it as well as in the store.
    void icono(const std::string& nombre, const std::string& fichero = "cpi.ico") {
        ASSERT_TRUE(mundo.ventana->AnadirIcono(nombre, fichero));
    }
    std::optional<Registro> leer(const std::string& nombre) {
        // The library gets bare pointers and no lengths, so each buffer must be large enough for
        // the longest value it may write. They are filled with blanks, which are trimmed off again
        // below.
        std::string t(MIRASOL_BUFFER_TELEFONO, ' '), i(512, ' '), c(512, ' ');
        if (biblioteca().obtenerConexion(nombre.c_str(), t.data(), i.data(), c.data()) != 1)
            return {};
        // Trimming takes the padding off the ends of each field, so a test cannot use leer to tell
        // whether a value was stored with blanks at its end.
        return Registro{recortarBlancos(t.data(), t.size()), recortarBlancos(i.data(), i.size()),
                        recortarBlancos(c.data(), c.size())};
    }
    // The scrambled password as stored: a new salt at every write tells
    // whether the record was written.
    std::vector<uint8_t> claveGuardada(const std::string& nombre) {
        // Read straight from the registry because the library returns the password in clear, which
        // would be equal before and after a rewrite.
        std::vector<uint8_t> b;
        LeerRegistro(HKEY_CURRENT_USER, CONEXIONES + "\\" + nombre, "clave", &b);
        return b;
    }
    // Gives an empty string when no icon is stored, and the tests use that to check that an icon
    // has gone.
    std::string ficheroIcono(const std::string& nombre) {
        std::string f;
        LeerRegistro(HKEY_CURRENT_USER, ICONOS + "\\" + nombre, "FicheroIcono", &f);
        return f;
    }
    // For texts compared with widgets. Names and messages that go to the library or the scripted
    // boxes are machine text and need cp instead.
    static QString u(const char* s) { return QString::fromUtf8(s); }
};

// Works on its own copy and sorts by byte value, so comparisons do not depend on the order in
// which connections are listed.
std::vector<std::string> ordenadas(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(Asistente, ElSelectorListaLoQueCadaTituloPermite) {
    definir("Directorio Mirasol", "900555010", "directorio@mirasol"); // predefined
    definir("Casa", "912345678", "ana@cpi");
    definir("Trabajo", "913000000", "sinarroba");
    // Type and card data are packed into the one telephone text, so the library stores it like any
    // other number and the chooser has to unpack it for display.
    definir("Fuera", ConstruirTelefonoEspecial("900555010", TIPO_ULTRAMAR,
                                               CodificarTarjeta({"Francia", "", "1", "2", 2})));
    icono("Casa");
    icono("Directorio Mirasol", "directorio.ico");
    struct Caso {
        const char* titulo;
        std::vector<std::string> lista;
    };
    // Fuera and Trabajo have no icon, so they alone can be given one; Casa has one to change or
    // remove. Directorio Mirasol also has an icon, but being predefined it is left out of the
    // deletion list and of all three icon lists.
    const Caso casos[] = {
        {"Conectar", {"Casa", "Directorio Mirasol", "Fuera", "Trabajo"}},
        {"Modificar conexión", {"Casa", "Directorio Mirasol", "Fuera", "Trabajo"}},
        {"Borrar conexión", {"Casa", "Fuera", "Trabajo"}},
        {"Crear icono", {"Fuera", "Trabajo"}},
        {"Modificar icono", {"Casa"}},
        {"Eliminar icono", {"Casa"}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ordenadas(ConexionesParaTitulo(u(c.titulo))), c.lista) << c.titulo;

    // Shown without a modal loop, so the test can work its widgets directly and read elegidas()
    // after the click.
    FormSelConexion f(u("Conectar"));
    f.show();
    EXPECT_EQ(f.windowTitle(), u("Conectar"));
    EXPECT_EQ(f.ListaConexiones->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(f.cmdAceptar->isEnabled());
    // Keyed by name because the order of the rows is not what is being checked.
    std::map<QString, QStringList> filas;
    for (int i = 0; i < f.ListaConexiones->topLevelItemCount(); ++i) {
        QTreeWidgetItem* e = f.ListaConexiones->topLevelItem(i);
        filas[e->text(0)] = {e->text(1), e->text(2), e->text(3)};
        EXPECT_FALSE(e->icon(0).isNull());
    }
    // The identity is split at the at sign: "ana@cpi" gives "cpi" and then "ana". Without one, as
    // in "sinarroba", the whole text goes in the first of the two columns and the second stays
    // empty.
    EXPECT_EQ(filas[u("Casa")], (QStringList{"cpi", "ana", "912345678"}));
    EXPECT_EQ(filas[u("Trabajo")], (QStringList{"sinarroba", "", "913000000"}));
    // The special number shows its national number.
    EXPECT_EQ(filas[u("Fuera")], (QStringList{"cpi", "ana", "900555010"}));
    capturar(&f, "FormSelConexion");
    f.ListaConexiones->setCurrentItem(f.ListaConexiones->topLevelItem(0));
    EXPECT_TRUE(f.cmdAceptar->isEnabled());
    f.cmdAceptar->click();
    ASSERT_EQ(f.elegidas().size(), 1u);

    // Several names, each followed by a NUL, in list order.
    alAbrirse<FormSelConexion>([](FormSelConexion* d) {
        // Deletion is a title that takes several names; "Conectar" above takes one.
        EXPECT_EQ(d->ListaConexiones->selectionMode(), QAbstractItemView::ExtendedSelection);
        for (int i = 0; i < d->ListaConexiones->topLevelItemCount(); ++i)
            d->ListaConexiones->topLevelItem(i)->setSelected(true);
        d->cmdAceptar->click();
    });
    // The call does not return until the dialog has closed, so the step that answers it had to be
    // registered beforehand.
    std::string elegida = ElegirConexion(u("Borrar conexión"));
    EXPECT_EQ(ordenadas(SepararElegidas(elegida)),
              (std::vector<std::string>{"Casa", "Fuera", "Trabajo"}));
    // Three names give three NULs, the last one included. A reader must treat NUL as a terminator
    // and not as a separator, or it would find a fourth, empty name.
    EXPECT_EQ(std::count(elegida.begin(), elegida.end(), '\0'), 3);
    EXPECT_EQ(elegida.back(), '\0');
    alAbrirse<FormSelConexion>([](FormSelConexion* d) { d->cmdCancelar->click(); });
    // Cancelling gives an empty string, which cannot be confused with a choice because a choice
    // ends in at least one NUL.
    EXPECT_EQ(ElegirConexion(u("Conectar")), "");
}

// The table of what makes "Aceptar" enabled in purpose 1.
TEST_F(Asistente, ValidacionDeLasTresPaginas) {
    // One row is what the user fills in, in the order of the steps below; the last field is the
    // expected state of the button.
    struct Caso {
        const char* nombre;
        const char* telefono;
        const char* usuario;
        const char* clave;
        bool crearIcono;
        bool conFichero;
        bool internacional;
        bool pais;
        bool compania;
        const char* cuenta;
        const char* pin;
        bool prepago;
        bool aceptar;
    };
    // Row 0 is the complete national form and rows 1 to 4 each blank one of its fields. Rows 7 to
    // 12 do the same from a complete international form. A new rule deserves a row that differs
    // from a valid one in a single value.
    const Caso casos[] = {
        {"A", "1", "u", "c", false, false, false, false, false, "", "", false, true},
        {"", "1", "u", "c", false, false, false, false, false, "", "", false, false},
        {"A", "", "u", "c", false, false, false, false, false, "", "", false, false},
        {"A", "1", "", "c", false, false, false, false, false, "", "", false, false},
        {"A", "1", "u", "", false, false, false, false, false, "", "", false, false},
        // The icon page: checked needs a file.
        {"A", "1", "u", "c", true, false, false, false, false, "", "", false, false},
        {"A", "1", "u", "c", true, true, false, false, false, "", "", false, true},
        // International: no telephone needed; country, company (Francia has
        // one), number and a PIN for a personal card.
        {"A", "", "u", "c", false, false, true, true, true, "9", "1", false, true},
        {"A", "", "u", "c", false, false, true, false, false, "9", "1", false, false},
        {"A", "", "u", "c", false, false, true, true, false, "9", "1", false, false},
        {"A", "", "u", "c", false, false, true, true, true, "", "1", false, false},
        {"A", "", "u", "c", false, false, true, true, true, "9", "", false, false},
        {"A", "", "u", "c", false, false, true, true, true, "9", "", true, true},
    };
    // Counted from 0 in the failure message: "case 5" is the row with the icon wanted but no file
    // chosen.
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE("case " + std::to_string(n++));
        // A new form for each row, so no field, page or chosen file carries over from the one
        // before.
        FormDefConexion f(PROPOSITO_DEFINIR);
        f.show();
        EXPECT_FALSE(f.BotonDefinirCx->isEnabled());
        f.ConexionNombre->setText(c.nombre);
        // The field comes filled with the country's access number, so the rows with an empty
        // telephone really clear it.
        f.ConexionTelefono->setText(c.telefono);
        f.ConexionUsuario->setText(c.usuario);
        f.ConexionClave->setText(c.clave);
        f.OpcionCrearIcono->setChecked(c.crearIcono);
        if (c.conFichero) {
            // The answer is queued before the click, since the chooser asks for it as soon as it
            // opens.
            cajas.esperarFichero("C:\\castamar\\iconos\\cpi.ico");
            f.BotonExaminar->click();
        }
        if (c.internacional) {
            // The order matters from here: international access, then the country, then the
            // company, because the company list is disabled and has nothing to pick until a
            // country is known.
            f.AccesoInternacional->setChecked(true);
            if (c.pais) {
                alAbrirse<FrmSelPaisUltramar>([](FrmSelPaisUltramar* d) {
                    // The first country of the list is Francia, whose single company is the row 0
                    // chosen below.
                    d->ListaPaises->setCurrentItem(d->ListaPaises->topLevelItem(0));
                    d->cmdAceptar->click();
                });
                f.cmdExaminarPais->click();
            }
            if (c.compania)
                f.ListaCompanias->setCurrentRow(0);
            (c.prepago ? f.OpcionPrepagoInternacional : f.OpcionTarjetaPersonal)->setChecked(true);
            f.NumeroCuenta->setText(c.cuenta);
            f.PinCuenta->setText(c.pin);
        }
        EXPECT_EQ(f.BotonDefinirCx->isEnabled(), c.aceptar);
        // Closed without accepting, so none of the rows leaves a connection behind.
        f.reject();
    }
}

TEST_F(Asistente, DefinirUnaConexionNacionalYSuIcono) {
    FormDefConexion f(PROPOSITO_DEFINIR);
    f.show();
    EXPECT_EQ(f.windowTitle(), u("Definir conexión"));
    // The purposes that define or install a connection open help topic 5; creating an icon opens
    // topic 6.
    EXPECT_EQ(f.temaAyuda(), 5);
    EXPECT_EQ(f.paginaVisible(), 1);
    // The country's access number (as the country module keeps it) comes
    // filled in; the country offers international access, so the choice is
    // there, national by default.
    EXPECT_EQ(f.ConexionTelefono->text(), deMaquina(TelefonoMirasol()));
    // Replaced by a number of the test's own, so the record read back below shows what was typed
    // and not the prefilled value.
    f.ConexionTelefono->setText("900555010");
    EXPECT_TRUE(f.OpcionesPais->isVisible());
    EXPECT_TRUE(f.AccesoNacional->isChecked());
    // The strip has a third tab only while international access is chosen.
    EXPECT_EQ(f.Agenda->count(), 2);
    EXPECT_FALSE(f.BotonAnterior->isEnabled());
    f.ConexionNombre->setText(u("Mi conexión"));
    f.ConexionUsuario->setText("pepe@cpi");
    f.ConexionClave->setText("clave");
    capturar(&f, "FormDefConexion_general");
    // The tab strip shows a page as the buttons do.
    f.Agenda->setCurrentIndex(1);
    // Tab indexes count from 0 and pages from 1, so index 1 is page 2.
    EXPECT_EQ(f.paginaVisible(), 2);
    f.BotonAnterior->click();
    EXPECT_EQ(f.paginaVisible(), 1);
    EXPECT_TRUE(f.Pagina1->isVisible());
    f.BotonSiguiente->click();
    EXPECT_EQ(f.paginaVisible(), 2);
    EXPECT_TRUE(f.Pagina2->isVisible());
    EXPECT_FALSE(f.Pagina1->isVisible());
    // With two tabs, page 2 is the last one.
    EXPECT_FALSE(f.BotonSiguiente->isEnabled());
    cajas.esperarFichero("C:\\castamar\\iconos\\directorio.ico");
    f.BotonExaminar->click();
    ASSERT_EQ(cajas.ficheros().size(), 1u);
    // The provider also records each request, which is how the title given to the file chooser can
    // be checked.
    EXPECT_EQ(cajas.ficheros()[0].title, "Seleccione un icono");
    EXPECT_FALSE(f.IconoSeleccionado->pixmap().isNull());
    capturar(&f, "FormDefConexion_icono");
    ASSERT_TRUE(f.BotonDefinirCx->isEnabled());
    f.BotonDefinirCx->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The record is stored under the Windows-1252 name, where the accented letter is one byte; the
    // UTF-8 literal has two there and would not find it.
    std::string nombre = cp("Mi conexión");
    auto r = leer(nombre);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->telefono, "900555010");
    EXPECT_EQ(r->identidad, "pepe@cpi");
    EXPECT_EQ(r->clave, "clave");
    // A file of the icon folder is kept by its bare name.
    EXPECT_EQ(ficheroIcono(nombre), "directorio.ico");
    // Defining a name that was not stored yet asks nothing.
    EXPECT_TRUE(cajas.cajas().empty());
}

TEST_F(Asistente, UnaConexionInternacionalSeGuardaConSusDatosDeTarjeta) {
    FormDefConexion f(PROPOSITO_DEFINIR);
    f.show();
    f.ConexionNombre->setText("Paris");
    // Cleared on purpose: with international access the card data replace the number, and the
    // stored number is expected to be empty further down.
    f.ConexionTelefono->setText("");
    f.ConexionUsuario->setText("ana@cpi");
    f.ConexionClave->setText("x");
    f.AccesoInternacional->setChecked(true);
    ASSERT_EQ(f.Agenda->count(), 3);
    EXPECT_EQ(f.Agenda->tabText(2), "Acceso internacional");
    // Page 3 here is the tab with index 2 checked above.
    f.MostrarPagina(3);
    EXPECT_TRUE(f.Pagina3->isVisible());
    // Disabled until a country is chosen, since the companies listed are those of that country.
    EXPECT_FALSE(f.ListaCompanias->isEnabled());
    alAbrirse<FrmSelPaisUltramar>([](FrmSelPaisUltramar* d) {
        d->ListaPaises->setCurrentItem(d->ListaPaises->topLevelItem(0));
        d->cmdAceptar->click();
    });
    f.cmdExaminarPais->click();
    EXPECT_EQ(f.NombrePais->text(), "Francia");
    EXPECT_TRUE(f.ListaCompanias->isEnabled());
    ASSERT_EQ(f.ListaCompanias->count(), 1);
    f.ListaCompanias->setCurrentRow(0);
    EXPECT_EQ(f.lblNumeroCuenta->text(), u("Nº cuenta para servicio automático"));
    // The card type changes the label of the number and whether a PIN can be typed. It is set back
    // to the personal card below, because the PIN is part of what this test stores.
    f.OpcionPrepagoInternacional->setChecked(true);
    EXPECT_EQ(f.lblNumeroCuenta->text(), u("Nº de tarjeta"));
    EXPECT_FALSE(f.PinCuenta->isEnabled());
    f.OpcionTarjetaPersonal->setChecked(true);
    // The blanks around the number are deliberate: they must come back unchanged from the stored
    // record and again in the second form.
    f.NumeroCuenta->setText(" 1234 ");
    f.PinCuenta->setText("99");
    capturar(&f, "FormDefConexion_internacional");
    // The country's icon became the connection's.
    EXPECT_EQ(f.FicheroIcono->text().endsWith("fr.ico"), true);
    ASSERT_TRUE(f.BotonDefinirCx->isEnabled());
    f.BotonDefinirCx->click();
    auto r = leer("Paris");
    ASSERT_TRUE(r);
    // Decoding takes two steps: the telephone text is split into type, national number and data,
    // and then the data into the fields of the card.
    TelefonoDecodificado t = AnalizarTelefono(r->telefono);
    ASSERT_TRUE(t.especial);
    EXPECT_EQ(t.tipo, TIPO_ULTRAMAR);
    EXPECT_EQ(t.numero, "");
    DatosTarjeta d = DecodificarTarjeta(t.datos);
    EXPECT_EQ(d.pais, "Francia");
    EXPECT_EQ(d.compania, "Telalfa");
    EXPECT_EQ(d.numero, " 1234 ");
    EXPECT_EQ(d.pin, "99");
    EXPECT_EQ(d.tipo, TARJETA_PERSONAL);
    EXPECT_EQ(ficheroIcono("Paris"), "fr.ico");

    // Modifying it loads the card data back; national again drops page 3
    // and its data.
    FormDefConexion g(PROPOSITO_MODIFICAR, "paris");
    // Opened with "paris" for a connection stored as "Paris": the lookup ignores case, and the
    // form takes over the stored name.
    g.show();
    EXPECT_EQ(g.ConexionNombre->text(), "Paris"); // the stored spelling
    EXPECT_TRUE(g.AccesoInternacional->isChecked());
    EXPECT_EQ(g.NombrePais->text(), "Francia");
    ASSERT_EQ(g.ListaCompanias->selectedItems().size(), 1);
    EXPECT_EQ(g.NumeroCuenta->text(), " 1234 ");
    EXPECT_EQ(g.PinCuenta->text(), "99");
    g.AccesoNacional->setChecked(true);
    EXPECT_EQ(g.Agenda->count(), 2);
    // The stored number was empty, and national access requires one, so without this line the
    // button would stay disabled.
    g.ConexionTelefono->setText("912000000");
    cajas.esperar(cp("Mirasol: atención"), cp("¿Está seguro de modificar la conexión Paris?"),
                  pi::IDYES);
    g.BotonDefinirCx->click();
    // Equality with the bare number also shows that the card data have gone, since they were kept
    // in this same field.
    EXPECT_EQ(leer("Paris")->telefono, "912000000");
}

TEST_F(Asistente, ModificarSinCambiosNoEscribeYConCambiosPregunta) {
    definir("Casa", "912345678");
    icono("Casa");
    // Taken before the forms open. Every write uses a new salt, so equal bytes later mean that the
    // record was not written at all, not merely written with the same values.
    std::vector<uint8_t> antes = claveGuardada("Casa");
    {
        FormDefConexion f(PROPOSITO_MODIFICAR, "Casa");
        f.show();
        EXPECT_EQ(f.windowTitle(), u("Modificar conexión"));
        EXPECT_EQ(f.ConexionTelefono->text(), "912345678");
        EXPECT_EQ(f.ConexionClave->text(), "secreta");
        EXPECT_TRUE(f.OpcionCrearIcono->isChecked());
        // No answer is queued for this click: with nothing changed there must be no question.
        f.BotonDefinirCx->click();
    }
    EXPECT_EQ(claveGuardada("Casa"), antes);
    {
        FormDefConexion f(PROPOSITO_MODIFICAR, "Casa");
        f.show();
        f.ConexionUsuario->setText("luis@cpi");
        // The No answer must discard the changed user name although the dialog closes as accepted,
        // so result() does not tell whether anything was written.
        cajas.esperar(cp("Mirasol: atención"), cp("¿Está seguro de modificar la conexión Casa?"),
                      pi::IDNO);
        f.BotonDefinirCx->click();
        EXPECT_EQ(f.result(), QDialog::Accepted); // closes after No too
    }
    EXPECT_EQ(leer("Casa")->identidad, "ana@cpi");
    {
        FormDefConexion f(PROPOSITO_MODIFICAR, "Casa");
        f.show();
        f.ConexionUsuario->setText("luis@cpi");
        // Unticking the option on a connection that has an icon removes the icon. The single
        // question queued below covers both changes.
        f.OpcionCrearIcono->setChecked(false);
        cajas.esperar(cp("Mirasol: atención"), cp("¿Está seguro de modificar la conexión Casa?"),
                      pi::IDYES);
        f.BotonDefinirCx->click();
    }
    EXPECT_EQ(leer("Casa")->identidad, "luis@cpi");
    // The icon went silently.
    EXPECT_EQ(ficheroIcono("Casa"), "");
    EXPECT_EQ(cajas.pendientes(), 0u);
}

TEST_F(Asistente, LosPropositosDeIcono) {
    definir("Casa", "912345678");
    std::vector<uint8_t> antes = claveGuardada("Casa");
    {
        // The icon purposes work on a connection that already exists: the form opens on page 2
        // with page 1 locked, so its name and access data cannot be altered from here.
        FormDefConexion f(PROPOSITO_CREAR_ICONO, "Casa");
        f.show();
        EXPECT_EQ(f.windowTitle(), "Crear icono");
        EXPECT_EQ(f.temaAyuda(), 6);
        EXPECT_EQ(f.paginaVisible(), 2);
        EXPECT_TRUE(f.OpcionCrearIcono->isChecked());
        EXPECT_FALSE(f.OpcionCrearIcono->isEnabled());
        EXPECT_FALSE(f.Pagina1->isEnabled());
        EXPECT_TRUE(f.FrameIcono->isEnabled());
        // The option is ticked and locked, so the button has to wait until a file is chosen.
        EXPECT_FALSE(f.BotonDefinirCx->isEnabled());
        cajas.esperarFichero("C:\\castamar\\iconos\\cpi.ico");
        f.BotonExaminar->click();
        capturar(&f, "FormDefConexion_crear_icono");
        // Written without asking.
        f.BotonDefinirCx->click();
    }
    EXPECT_EQ(ficheroIcono("Casa"), "cpi.ico");
    // Creating the icon also writes the connection record again: the password is the same, but its
    // salt is new.
    EXPECT_NE(claveGuardada("Casa"), antes);
    {
        FormDefConexion f(PROPOSITO_MODIFICAR_ICONO, "Casa");
        f.show();
        EXPECT_EQ(f.windowTitle(), "Modificar icono");
        EXPECT_FALSE(f.OpcionCrearIcono->isEnabled());
        // A different file from the stored cpi.ico, so that there is a change to confirm. The
        // question names the icon and is not the one used for a modified connection.
        cajas.esperarFichero("C:\\castamar\\iconos\\es.ico");
        f.BotonExaminar->click();
        cajas.esperar(cp("Mirasol: atención"),
                      cp("¿Está seguro de modificar el icono de la conexión Casa?"), pi::IDYES);
        f.BotonDefinirCx->click();
    }
    EXPECT_EQ(ficheroIcono("Casa"), "es.ico");
    EXPECT_EQ(cajas.pendientes(), 0u);
}

// The focus starts in the first field, not on the tab strip, and after every
// change of page goes to the new page's first field, never to a button
// that Enter would press (Siguiente disabled on the last page handed it on
// to Cancelar); moving along the tab strip keeps it there.
TEST_F(Asistente, ElFocoVaAlPrimerCampoDeCadaPagina) {
    FormDefConexion f(PROPOSITO_DEFINIR);
    f.show();
    f.activateWindow();
    // The application has a focus widget only while one of its windows is active, and activation
    // arrives later, as an event. Reading the focus without this wait could find none.
    ASSERT_TRUE(esperarQue([&] { return f.isActiveWindow(); }));
    // Returns the name of the focused widget, or "(nadie)" when there is none, so a failure shows
    // where the focus went instead of dereferencing a null pointer.
    auto foco = [] {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QStringLiteral("(nadie)");
    };
    EXPECT_EQ(foco(), "ConexionNombre");
    // Adds the third page, so that the steps below pass through a middle page in both directions.
    f.AccesoInternacional->setChecked(true);
    ASSERT_EQ(f.Agenda->count(), 3);
    struct Paso {
        QPushButton* boton;
        int pagina;
        const char* foco;
    };
    // The route is 1, 2, 3, 2, 1. It ends a run in each direction on the page where the button
    // just pressed becomes disabled, which is when the focus could slip to a neighbour.
    const Paso pasos[] = {{f.BotonSiguiente, 2, "OpcionCrearIcono"},
                          {f.BotonSiguiente, 3, "cmdExaminarPais"},
                          {f.BotonAnterior, 2, "OpcionCrearIcono"},
                          {f.BotonAnterior, 1, "ConexionNombre"}};
    for (const Paso& p : pasos) {
        // The button is focused and pressed with the keyboard, as a user would do it; click()
        // would press it without moving the focus there first.
        p.boton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(p.boton, Qt::Key_Space);
        EXPECT_EQ(f.paginaVisible(), p.pagina);
        EXPECT_EQ(foco(), p.foco) << p.pagina;
    }
    // With the strip itself focused, the arrow key changes the page but must not take the focus
    // away, or a second arrow would no longer reach the strip.
    f.Agenda->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.Agenda, Qt::Key_Right);
    EXPECT_EQ(f.paginaVisible(), 2);
    EXPECT_EQ(foco(), "Agenda");
    // A click on a tab (which takes no focus) with the focus in the page.
    f.ConexionClave->setFocus();
    f.Agenda->setCurrentIndex(2);
    EXPECT_EQ(f.paginaVisible(), 3);
    EXPECT_EQ(foco(), "cmdExaminarPais");
    // The password boxes show an asterisk for each character.
    EXPECT_EQ(f.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, f.ConexionClave),
              '*');
}

TEST_F(Asistente, InstalarUnCpiRellenaSusDatosYSeleccionaElUsuario) {
    // The last argument carries the provider's name, user, password and icon file. It has no
    // telephone, which is typed further down.
    FormDefConexion f(PROPOSITO_INSTALAR_CPI, {}, {"Demo CPI 2", "usuario@cpi", "demo", "cpi.ico"});
    f.show();
    EXPECT_EQ(f.windowTitle(), "Instalar CPI");
    EXPECT_EQ(f.temaAyuda(), 5);
    EXPECT_EQ(f.ConexionNombre->text(), "Demo CPI 2");
    EXPECT_EQ(f.ConexionUsuario->text(), "usuario@cpi");
    // The selection stops before the at sign, so typing "pepe" over it gives "pepe@cpi" and keeps
    // the provider's part.
    EXPECT_EQ(f.ConexionUsuario->selectedText(), "usuario");
    // There the focus starts, for the user to type his own name over it.
    ASSERT_TRUE(f.focusWidget());
    // This asks the form for its own focus child, which is known even when the window is not
    // active, so no wait for activation is needed here.
    EXPECT_EQ(f.focusWidget()->objectName(), "ConexionUsuario");
    EXPECT_TRUE(f.OpcionCrearIcono->isChecked());
    EXPECT_TRUE(f.FicheroIcono->text().endsWith("cpi.ico"));
    f.ConexionTelefono->setText("900555010");
    ASSERT_TRUE(f.BotonDefinirCx->isEnabled());
    f.BotonDefinirCx->click();
    EXPECT_EQ(leer("Demo CPI 2")->identidad, "usuario@cpi");
    EXPECT_EQ(ficheroIcono("Demo CPI 2"), "cpi.ico");
}

TEST_F(Asistente, EscribirElNombreDeUnaConexionGuardadaLaCarga) {
    definir("Casa", "912345678", "ana@cpi", "secreta");
    icono("Casa", "cpi.ico");
    FormDefConexion f(PROPOSITO_DEFINIR);
    f.show();
    // setText emits textChanged but not textEdited, so the form has to react to every change of
    // the name and not only to typing. The match ignores case and the stored spelling replaces
    // what was written.
    f.ConexionNombre->setText("casa");
    EXPECT_EQ(f.ConexionNombre->text(), "Casa");
    EXPECT_EQ(f.ConexionTelefono->text(), "912345678");
    EXPECT_EQ(f.ConexionUsuario->text(), "ana@cpi");
    EXPECT_EQ(f.ConexionClave->text(), "secreta");
    EXPECT_TRUE(f.FicheroIcono->text().endsWith("cpi.ico"));
    ASSERT_TRUE(f.BotonDefinirCx->isEnabled());
    // The form was opened to define, but the name exists, so accepting counts as a modification.
    // It asks even though no loaded value was changed, unlike the form opened with
    // PROPOSITO_MODIFICAR.
    cajas.esperar(cp("Mirasol: atención"), cp("¿Está seguro de modificar la conexión Casa?"),
                  pi::IDYES);
    f.BotonDefinirCx->click();
    EXPECT_EQ(cajas.pendientes(), 0u);

    // A predefined connection's icon cannot be changed.
    definir("Demo CPI", "900555010", "demo@cpi", "demo");
    // A second form, with the predefined connection already stored when its name is written.
    FormDefConexion g(PROPOSITO_DEFINIR);
    g.show();
    g.ConexionNombre->setText("Demo CPI");
    EXPECT_FALSE(g.OpcionCrearIcono->isEnabled());
    EXPECT_FALSE(g.FrameIcono->isEnabled());
    // Predefined names are compared whole: "Demo CPI 2" only begins like one, and the icon
    // controls are enabled again.
    g.ConexionNombre->setText("Demo CPI 2");
    EXPECT_TRUE(g.OpcionCrearIcono->isEnabled());
}

TEST_F(Asistente, BorrarRechazaLasPredefinidasYConfirmaUnaVez) {
    definir("Directorio Mirasol", "900555010", "directorio@mirasol");
    definir("Demo CPI", "900555010", "demo@cpi");
    definir("Casa", "912345678");
    definir("Trabajo", "913000000");
    icono("Casa");
    EXPECT_EQ(ContarConexiones(), 4);
    // Built in the format the chooser returns, a NUL after each name. The NULs are added as
    // characters because a literal converted to std::string ends at its first NUL.
    std::string elegida = std::string("Demo CPI") + '\0' + "Casa" + '\0' + "Directorio Mirasol" +
                          '\0' + "Trabajo" + '\0';
    // The boxes are expected in this order: a refusal for each predefined name, in list order, and
    // then one question for all the others together.
    cajas.esperar(cp("Mirasol: error"), cp("No se puede eliminar la conexión Demo CPI."), pi::IDOK);
    cajas.esperar(cp("Mirasol: error"), cp("No se puede eliminar la conexión Directorio Mirasol."),
                  pi::IDOK);
    cajas.esperar(cp("Mirasol: atención"),
                  cp("¿Desea eliminar todas las conexiones seleccionadas?"), pi::IDCANCEL);
    BorrarConexiones(elegida);
    // The question was cancelled, so Casa and Trabajo are still there beside the two refused
    // names.
    EXPECT_EQ(ContarConexiones(), 4);
    // A single name is accepted without its closing NUL, and the question then names the
    // connection instead of speaking of all those selected.
    cajas.esperar(cp("Mirasol: atención"), cp("Esto eliminará la conexión Casa."), pi::IDOK);
    BorrarConexiones("Casa");
    EXPECT_FALSE(leer("Casa"));
    // Deleting a connection takes its icon with it, so no icon is left pointing to a missing name.
    EXPECT_EQ(ficheroIcono("Casa"), "");
    EXPECT_EQ(ContarConexiones(), 3);
    // Only predefined ones: the errors and nothing else.
    cajas.esperar(cp("Mirasol: error"), cp("No se puede eliminar la conexión Demo CPI."), pi::IDOK);
    BorrarConexiones("Demo CPI");
    EXPECT_EQ(ContarConexiones(), 3);
    EXPECT_TRUE(mundo.ventana->MenuBorrarConexion->isEnabled());
    cajas.esperar(cp("Mirasol: atención"), cp("Esto eliminará la conexión Trabajo."), pi::IDOK);
    BorrarConexiones("Trabajo");
    // Only the predefined ones are left: "Borrar" disabled.
    mundo.ventana->contarConexiones = ContarConexiones;
    mundo.ventana->ActualizarMenus();
    // Of the four connections Casa and Trabajo have gone, and the two that remain are the
    // predefined ones, so there is nothing left to delete.
    EXPECT_FALSE(mundo.ventana->MenuBorrarConexion->isEnabled());
    EXPECT_EQ(cajas.pendientes(), 0u);
}

TEST_F(Asistente, LosMenusDeLaVentanaAbrenElAsistenteYElSelector) {
    definir("Casa", "912345678");
    // Attaches the commands to the menu entries; it has to come before the first trigger().
    ConectarComandosConexion(mundo.ventana);
    mundo.ventana->ActualizarMenus();
    QString titulo;
    alAbrirse<FormDefConexion>([&](FormDefConexion* d) {
        titulo = d->windowTitle();
        // The modal dialog must be closed inside the step, or trigger() below would not return.
        d->reject();
    });
    mundo.ventana->MenuDefinirConexion->trigger();
    EXPECT_EQ(titulo, u("Definir conexión"));

    QString elegido;
    // The steps are nested because the wizard opens after the chooser has been accepted: the inner
    // one is registered while the chooser is closing and catches the next dialog.
    alAbrirse<FormSelConexion>([&](FormSelConexion* d) {
        EXPECT_EQ(d->windowTitle(), u("Modificar conexión"));
        d->ListaConexiones->setCurrentItem(d->ListaConexiones->topLevelItem(0));
        d->cmdAceptar->click();
        alAbrirse<FormDefConexion>([&](FormDefConexion* f) {
            titulo = f->windowTitle();
            elegido = f->ConexionNombre->text();
            f->reject();
        });
    });
    ASSERT_TRUE(mundo.ventana->MenuModificarConexion->isEnabled());
    mundo.ventana->MenuModificarConexion->trigger();
    // The wizard may open after trigger() has returned, so its name is awaited while events are
    // processed. The variables captured by reference must live until then.
    EXPECT_TRUE(esperarQue([&] { return !elegido.isEmpty(); }));
    EXPECT_EQ(titulo, u("Modificar conexión"));
    EXPECT_EQ(elegido, "Casa");

    // Several names chosen for deletion reach the deletion whole ("Borrar"
    // needs more connections than the country's two predefined ones).
    definir("Trabajo", "913000000");
    definir("Playa", "914000000");
    // With Trabajo and Playa there are three connections, one more than the two the country
    // predefines, but the menu needs this refresh to notice those defined behind its back.
    mundo.ventana->ActualizarMenus();
    alAbrirse<FormSelConexion>([](FormSelConexion* d) {
        d->ListaConexiones->selectAll();
        d->cmdAceptar->click();
    });
    cajas.esperar(cp("Mirasol: atención"),
                  cp("¿Desea eliminar todas las conexiones seleccionadas?"), pi::IDOK);
    ASSERT_TRUE(mundo.ventana->MenuBorrarConexion->isEnabled());
    mundo.ventana->MenuBorrarConexion->trigger();
    EXPECT_EQ(cajas.pendientes(), 0u);
    // None of the three is a predefined name, so no refusal is queued and a single answer deletes
    // them all.
    EXPECT_EQ(ContarConexiones(), 0);
    // There is no call to ActualizarMenus here: a deletion made from the menu must refresh the
    // menus by itself.
    EXPECT_FALSE(mundo.ventana->MenuBorrarConexion->isEnabled());
}

TEST_F(Asistente, LosCamposRechazanLoQueElFormatoNoGuarda) {
    FormDefConexion f(PROPOSITO_DEFINIR);
    f.show();
    // Pairs a field with a text and whether that field's validator accepts it. The pointers refer
    // to widgets of the form above, which has to outlive the table.
    struct Caso {
        QLineEdit* campo;
        QString texto;
        bool admitido;
    };
    // The euro sign exists in Windows-1252 and is accepted, while the Greek, Japanese and emoji
    // texts do not. A backslash would split the name into two registry keys. The telephone literal
    // is written in two pieces because a hexadecimal escape takes every hex digit that follows, so
    // the final 1 would become part of it.
    const Caso casos[] = {
        {f.ConexionNombre, u("Conexión €"), true},
        {f.ConexionNombre, u("a\\b"), false},
        {f.ConexionNombre, u("Ωmega"), false},
        {f.ConexionUsuario, u("ana@cpi"), true},
        {f.ConexionUsuario, u("ana\x01"), false},
        {f.ConexionClave, u("日本"), false},
        {f.ConexionTelefono,
         u("9\x01"
           "1"),
         false},
        {f.NumeroCuenta, u("😀"), false},
        // Control characters: ESC, DEL and the C1 controls of Windows-1252's
        // unassigned bytes (a terminal acts on U+009D).
        {f.ConexionNombre, u("Mi\x1b[2JCPI"), false},
        {f.ConexionNombre, u("Mi\x7f"), false},
        {f.ConexionNombre,
         u("Mi\u009d"
           "0;x"),
         false},
        {f.ConexionNombre, u("Mi\u0081"), false},
        {f.ConexionClave, u("c\u008f"), false},
    };
    for (const Caso& c : casos) {
        QString t = c.texto;
        int pos = 0;
        // The validator is called directly because setText does not consult it. It takes its text
        // by reference and may alter it, hence the copy.
        EXPECT_EQ(c.campo->validator()->validate(t, pos) == QValidator::Acceptable, c.admitido)
            << c.campo->objectName().toStdString() << " " << c.texto.toStdString();
    }
    // These limits keep the values within what the record can hold; a longer field here would need
    // the storage to be checked too.
    EXPECT_EQ(f.ConexionNombre->maxLength(), MAXIMO_NOMBRE);
    EXPECT_EQ(f.ConexionTelefono->maxLength(), 128);
    EXPECT_EQ(f.ConexionUsuario->maxLength(), 256);
    EXPECT_EQ(f.ConexionClave->maxLength(), 256);
    EXPECT_EQ(f.NumeroCuenta->maxLength(), 20);
    EXPECT_EQ(f.PinCuenta->maxLength(), 8);
    EXPECT_EQ(f.ConexionClave->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.PinCuenta->echoMode(), QLineEdit::Password);
}

// A name with control characters is never defined, however it reaches the
// field; one that is stored already is listed with a visible replacement
// and chosen as it is.
TEST_F(Asistente, NombresConCaracteresDeControl) {
    FormDefConexion f(PROPOSITO_DEFINIR);
    f.show();
    f.ConexionTelefono->setText("912345678");
    f.ConexionUsuario->setText("ana@cpi");
    f.ConexionClave->setText("secreta");
    // Unticked because the option without a file would also disable the button, and here the name
    // alone must decide.
    f.OpcionCrearIcono->setChecked(false);
    f.ConexionNombre->setText("Casa");
    EXPECT_TRUE(f.BotonDefinirCx->isEnabled());
    // setText passes by the field's validator, so this checks that the form itself examines the
    // name before enabling the button.
    f.ConexionNombre->setText(u("Mi\x1b[2JCasa"));
    EXPECT_FALSE(f.BotonDefinirCx->isEnabled());
    f.ConexionNombre->setText(u("Mi\u009d"
                                "Casa"));
    EXPECT_FALSE(f.BotonDefinirCx->isEnabled());
    f.reject();

    // Machine text, with ESC and the byte 9D as the two control characters. The literal is split
    // because the C of "CPI" is a hex digit and would be read as part of the escape.
    const std::string nombre = "Mi\x1b[2J\x9d"
                               "CPI";
    // Stored through the library, as the wizard would not allow it.
    definir(nombre, "912345678");
    FormSelConexion s(u("Conectar"));
    s.show();
    ASSERT_EQ(s.ListaConexiones->topLevelItemCount(), 1);
    QTreeWidgetItem* e = s.ListaConexiones->topLevelItem(0);
    const QChar r(0xFFFD);
    // Each control character becomes one replacement character, and the printable "[2J" between
    // them stays as it is.
    EXPECT_EQ(e->text(0), QString("Mi") + r + "[2J" + r + "CPI");
    capturar(&s, "FormSelConexion-control");
    s.ListaConexiones->setCurrentItem(e);
    s.cmdAceptar->click();
    // The choice must give back the stored bytes and not the text on display, because a name with
    // replacement characters would match no connection.
    EXPECT_EQ(s.elegidas(), std::vector<std::string>{nombre});
}

TEST_F(Asistente, SinAccesoInternacionalNoHayEleccionNiTercerPagina) {
    // Written before the form is built, so that the form finds a country without international
    // access.
    EscribirRegistro(HKEY_CURRENT_USER, "Software\\Castamar\\Mirasol\\general", "paisActualMirasol",
                     "351");
    FormDefConexion f(PROPOSITO_DEFINIR);
    f.show();
    EXPECT_FALSE(f.OpcionesPais->isVisible());
    EXPECT_FALSE(f.OpcionesPais->isEnabled());
    // Ticked from code although its group is hidden and disabled: even so the third page must not
    // appear.
    f.AccesoInternacional->setChecked(true);
    EXPECT_EQ(f.Agenda->count(), 2);
    capturar(&f, "FormDefConexion_sin_internacional");
    // SetUp clears the connections and icons but not this value, so the country has to be put back
    // here. The checks above are EXPECTs for that reason too: an ASSERT that failed would return
    // early and leave 351 to the tests that follow.
    EscribirRegistro(HKEY_CURRENT_USER, "Software\\Castamar\\Mirasol\\general", "paisActualMirasol",
                     "34");
}

} // namespace
