// International access in process with the real mirasol.dll: the special
// telephone text and the card data through vbFX1/vbFX2 (blanks at the ends
// of the fields included, over many salts), the per-country numbers, the
// dial string, the dial through the simulator's international service with
// a good card and a bad PIN, and the two dialogs.
#include "bombeo_qt.h"
#include "dialogos/frm_sel_pais_ultramar.h"
#include "dialogos/modem_ultramar.h"
#include "maquina_cliente.h"
#include "nucleo/ultramar.h"
#include "principal/comandos_conexion.h"
#include "principal/flujo_conexion.h"

using namespace cliente;
using namespace prueba;
namespace pi = platform::interaction;

namespace {

const auto* const entorno = ::testing::AddGlobalTestEnvironment(
    new EntornoCliente(CON_ULTRAMAR | CON_RED | CON_VENTANA, "34"));

TEST(Ultramar, LosDatosDeTarjetaVuelvenIgualesConBlancosEnLosExtremos) {
    // Covers blanks at either end, a field made only of a blank, empty fields, a wholly empty card
    // and accented text.
    const DatosTarjeta casos[] = {
        {"Francia", "Telalfa", "12345678901234567890", "1234", TARJETA_PERSONAL},
        {" Francia ", " ", " 1234 ", " 99 ", TARJETA_PERSONAL},
        {"Reino Unido", "", "  4444", "", TARJETA_PREPAGO},
        {"", "", "", "", TARJETA_PERSONAL},
        {cp("España"), cp("Compañía"), "1", "2 ", TARJETA_PERSONAL},
    };
    // Every scramble draws a new salt: enough rounds that some scrambled
    // byte is a blank or 0x01 at the ends of the stored form.
    for (const DatosTarjeta& d : casos) {
        // Five cases of 300 rounds make 1500 trips; the ASSERTs stop at the first that differs,
        // and the message names the country and the round.
        for (int vuelta = 0; vuelta < 300; ++vuelta) {
            std::string datos = CodificarTarjeta(d);
            ASSERT_GE(datos.size(), 2u);
            std::string telefono = ConstruirTelefonoEspecial("900555010", TIPO_ULTRAMAR, datos);
            // Two 0x01 bytes at the front mark a special telephone.
            ASSERT_EQ(telefono.substr(0, 2), std::string("\x01\x01"));
            TelefonoDecodificado t = AnalizarTelefono(telefono);
            ASSERT_TRUE(t.especial);
            ASSERT_EQ(t.tipo, TIPO_ULTRAMAR);
            ASSERT_EQ(t.numero, "900555010");
            // Comparing the coded bytes before decoding them separates a fault in taking the
            // telephone apart from one in decoding the card.
            ASSERT_EQ(t.datos, datos);
            DatosTarjeta r = DecodificarTarjeta(t.datos);
            ASSERT_EQ(r.pais, d.pais) << "[" << d.pais << "] round " << vuelta;
            ASSERT_EQ(r.compania, d.compania);
            ASSERT_EQ(r.numero, d.numero);
            ASSERT_EQ(r.pin, d.pin);
            ASSERT_EQ(r.tipo, d.tipo);
        }
    }
}

TEST(Ultramar, UnTelefonoCorrienteNoEsEspecial) {
    // The third number has a 0x01 that is not at the front, so it must stay ordinary. The literal
    // is split because "\x011" would be read as one longer hexadecimal escape.
    for (std::string numero : {"900555010", "",
                               "9\x01"
                               "1"}) {
        TelefonoDecodificado t = AnalizarTelefono(numero);
        EXPECT_FALSE(t.especial) << numero;
        EXPECT_EQ(t.numero, numero);
        EXPECT_EQ(t.tipo, 0);
    }
    // An international connection without a national number.
    TelefonoDecodificado t = AnalizarTelefono(ConstruirTelefonoEspecial(
        "", TIPO_ULTRAMAR, CodificarTarjeta({"Francia", "", "1", "", TARJETA_PREPAGO})));
    EXPECT_TRUE(t.especial);
    // An empty number does not stop the telephone from being special; the card data still comes
    // back.
    EXPECT_EQ(t.numero, "");
    EXPECT_EQ(DecodificarTarjeta(t.datos).pais, "Francia");
}

TEST(Ultramar, NumerosDePaisYCompania) {
    // An empty company asks for the country's own number. An unknown company gives an empty
    // string, not the country's number as a fallback.
    EXPECT_EQ(NumeroServicio("Francia", ""), "0800555034");
    EXPECT_EQ(NumeroServicio("Francia", "Telalfa"), "0800555035");
    EXPECT_EQ(NumeroServicio("Francia", "Otra"), "");
    EXPECT_EQ(NumeroServicio("Marte", ""), "");
    EXPECT_EQ(IconoPais("Reino Unido"), "gb.ico");
    // An unknown country gets the program's icon, whereas its service number is empty.
    EXPECT_EQ(IconoPais("Marte"), "mirasol.ico");
    EXPECT_EQ(ListarCompanias("Francia"), std::vector<std::string>{"Telalfa"});
    EXPECT_TRUE(ListarCompanias("Reino Unido").empty());
    std::vector<std::string> paises;
    for (const PaisUltramar& p : ListarPaisesUltramar())
        paises.push_back(p.nombre + "/" + p.icono);
    // The order is checked too; the country selector's test relies on Reino Unido being second.
    EXPECT_EQ(paises, (std::vector<std::string>{"Francia/fr.ico", "Reino Unido/gb.ico"}));
}

TEST(Ultramar, CadenaDeMarcadoEIniciacionDelModem) {
    struct Caso {
        DatosTarjeta datos;
        uint32_t espera;
        const char* cadena;
        const char* iniciacion;
    };
    // The string is the service number, the wait, T5, a 2 for a personal card or a 3 for a prepaid
    // one, the card number joined to its PIN, and the national number, with three commas between
    // the parts after the wait. A wait of 0 gives W and a wait of 5 gives five commas:
    // 0800555035,,,,,T5,,,3,,,1234,,,900555010.
    const Caso casos[] = {
        {{"Francia", "", "1234", "99", TARJETA_PERSONAL},
         0,
         "0800555034WT5,,,2,,,123499,,,900555010",
         "S8=2S11=255S7=20"},
        {{"Francia", "Telalfa", "1234", "", TARJETA_PREPAGO},
         5,
         "0800555035,,,,,T5,,,3,,,1234,,,900555010",
         "X4S6=45S11=255"},
        {{"Reino Unido", "", "77", "1", TARJETA_PERSONAL},
         25,
         "0800555044,,,,,,,,,,,,,,,,,,,,,,,,,T5,,,2,,,771,,,900555010",
         "X4S6=45S11=255"},
        // A company whose number is missing: the string is still built.
        {{"Francia", "Nadie", "1", "2", TARJETA_PERSONAL},
         0,
         "WT5,,,2,,,12,,,900555010",
         "S8=2S11=255S7=20"},
    };
    for (const Caso& c : casos) {
        // The wait is a stored setting, not an argument: CadenaMarcado and IniciacionModemUltramar
        // both depend on it, so it has to be written before either is called. Zero also selects a
        // different modem initialisation from the other waits.
        ASSERT_TRUE(EscribirEsperaUltramar(c.espera));
        EXPECT_EQ(LeerEsperaUltramar(), c.espera);
        EXPECT_EQ(CadenaMarcado(CodificarTarjeta(c.datos), "900555010"), c.cadena);
        EXPECT_EQ(IniciacionModemUltramar(), c.iniciacion);
    }
}

// The simulator's service accepts the demo's personal card 4000123412341234
// with PIN 1234.
TEST(Ultramar, MarcaPorElServicioConBuenaTarjetaYFallaConMalPin) {
    const sesion::Biblioteca& b = biblioteca();
    std::string inicModem;
    const char* modem = "System\\CurrentControlSet\\Services\\Class\\Modem\\0000";
    // Read before anything is dialled, as the value that has to be back after each case.
    LeerRegistro(HKEY_LOCAL_MACHINE, modem, "UserInit", &inicModem);
    // Fixes the W form of the dial string, which the comparison with the log expects.
    ASSERT_TRUE(EscribirEsperaUltramar(0));
    struct Caso {
        const char* pin;
        const char* registro;
    };
    for (Caso c :
         {Caso{"1234", "ultramar Francia aceptada"}, Caso{"9999", "ultramar Francia rechazada"}}) {
        SCOPED_TRACE(c.pin);
        // Without this the second case could find lines left by the first.
        mundo.red->orden("registro vaciar");
        std::string telefono = ConstruirTelefonoEspecial(
            "900555010", TIPO_ULTRAMAR,
            CodificarTarjeta({"Francia", "", "4000123412341234", c.pin, TARJETA_PERSONAL}));
        ASSERT_EQ(b.definirConexion("Paris", telefono.c_str(), "demo@cpi", "demo", 0x01004d7f), 1);
        TelefonoDecodificado t = AnalizarTelefono(telefono);
        // Returns 1 for the bad PIN as well: the call is started either way, and the refusal shows
        // only in the simulator's log.
        ASSERT_EQ(ConectarUltramar("Paris", t), 1);
        ASSERT_TRUE(mundo.red->esperarRegistro(c.registro)) << c.registro;
        // Disconnecting is tried again until it returns 1, within the limit given.
        EXPECT_TRUE(esperarQue([&] { return b.desconectar() == 1; }, 20000));
        // Has to come before UserInit is read again, since the value is compared with the one
        // saved before dialling.
        b.vbRestaurarIniciacionModem();
        std::string ahora;
        LeerRegistro(HKEY_LOCAL_MACHINE, modem, "UserInit", &ahora);
        EXPECT_EQ(ahora, inicModem);
        bool marcada = false;
        std::string registro;
        // Joined only to show the whole log if the expected call is not in it.
        for (const std::string& l : mundo.red->orden("registro"))
            registro += l + "\n";
        // The log must hold the complete dial string after "llamada T". With PIN 1234 the card
        // part reads 40001234123412341234, the number and the PIN with nothing between them.
        for (const std::string& l : mundo.red->orden("registro"))
            marcada = marcada || l == "llamada T0800555034WT5,,,2,,,4000123412341234" +
                                          std::string(c.pin) + ",,,900555010";
        EXPECT_TRUE(marcada) << registro;
    }
}

TEST(Ultramar, ElFlujoDeConexionDecodificaLosNumerosEspeciales) {
    // A new workflow gets its hooks from EnlazarFlujoConexion; the ASSERT after it makes sure none
    // is empty, because calling an empty std::function throws.
    FlujoConexion flujo(*mundo.ventana);
    EnlazarFlujoConexion(flujo);
    ASSERT_TRUE(flujo.decodificarNumero && flujo.desactivarServicios && flujo.activarServicios &&
                flujo.esperaModemUltramar);
    // An ordinary number gives no value, which tells the caller to dial it as it stands.
    EXPECT_FALSE(flujo.decodificarNumero("900555010"));
    ASSERT_TRUE(EscribirEsperaUltramar(0));
    std::string datos = CodificarTarjeta({"Francia", "", "1234", "99", TARJETA_PERSONAL});
    auto n = flujo.decodificarNumero(ConstruirTelefonoEspecial("900555010", TIPO_ULTRAMAR, datos));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->tipo, TIPO_ULTRAMAR);
    // False with a wait of 0 and true with 10 further down, so the hook reads the stored setting
    // at each call.
    EXPECT_FALSE(flujo.esperaModemUltramar());
    EXPECT_EQ(n->marcacion, "0800555034WT5,,,2,,,123499,,,900555010");
    // Another kind is decoded as such (the workflow calls it corrupt).
    n = flujo.decodificarNumero(ConstruirTelefonoEspecial("1", 7, datos));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->tipo, 7);
    ASSERT_TRUE(EscribirEsperaUltramar(10));
    EXPECT_TRUE(flujo.esperaModemUltramar());
}

TEST(Ultramar, ElSelectorDePaisDevuelveElPaisYSuIcono) {
    FrmSelPaisUltramar f;
    f.show();
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Seleccione el país origen"));
    ASSERT_EQ(f.ListaPaises->topLevelItemCount(), 2);
    EXPECT_EQ(f.ListaPaises->headerItem()->text(0), QString::fromUtf8("País"));
    // Nothing is selected when the dialog opens, and Aceptar stays disabled until a country is.
    EXPECT_FALSE(f.cmdAceptar->isEnabled());
    f.ListaPaises->setCurrentItem(f.ListaPaises->topLevelItem(1));
    EXPECT_TRUE(f.cmdAceptar->isEnabled());
    capturar(&f, "frmSelPaisUltramar");
    f.cmdAceptar->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.pais(), "Reino Unido");
    EXPECT_EQ(f.icono(), "gb.ico");

    FrmSelPaisUltramar g;
    g.show();
    g.cmdCancelar->click();
    // Leaving with Cancelar gives an empty country and icon, so a caller can tell it from a
    // choice.
    EXPECT_EQ(g.pais(), "");
    EXPECT_EQ(g.icono(), "");
}

TEST(Ultramar, LaConfiguracionAvanzadaGuardaLaEsperaManualTrasAvisar) {
    ASSERT_TRUE(EscribirEsperaUltramar(0));
    {
        // Each dialog has its own block and is destroyed before the next is made, so the following
        // one can only show what was stored.
        ModemUltramar d;
        d.show();
        EXPECT_TRUE(d.OpcionDefecto->isChecked());
        EXPECT_FALSE(d.Deslizador->isEnabled());
        EXPECT_FALSE(d.Segundos->isEnabled());
        d.OpcionManual->setChecked(true);
        EXPECT_TRUE(d.Deslizador->isEnabled());
        d.Deslizador->setValue(12);
        // The field shows twice the slider's value: 12 gives 24.
        EXPECT_EQ(d.Segundos->text(), "24");
        capturar(&d, "ModemUltramar");
        ProveedorGuionizado cajas;
        cajas.esperar(cp("Mirasol: atención"),
                      cp("Los parámetros ajustados afectarán a todas sus\r"
                         "conexiones a través del servicio Ultramar.\r"
                         "Recuerde reajustar el tiempo de espera en sus\r"
                         "futuras conexiones desde otras ubicaciones\r"
                         "internacionales."),
                      pi::IDOK);
        d.cmdAceptar->click();
        // The slider's value is stored, 12 and not the 24 shown, the same unit as the commas in
        // the dial string.
        EXPECT_EQ(LeerEsperaUltramar(), 12u);
    }
    {
        ModemUltramar d;
        d.show();
        EXPECT_TRUE(d.OpcionManual->isChecked());
        EXPECT_EQ(d.Deslizador->value(), 12);
        EXPECT_EQ(d.Segundos->text(), "24");
        d.OpcionDefecto->setChecked(true);
        // The default option had just been chosen, so an unchanged 12 shows that Cancelar discards
        // it.
        d.cmdCancelar->click();
        EXPECT_EQ(LeerEsperaUltramar(), 12u);
    }
    ModemUltramar d;
    d.show();
    d.OpcionDefecto->setChecked(true);
    d.cmdAceptar->click();
    // Choosing the default is stored as 0, the value with which the first dialog opened on
    // OpcionDefecto.
    EXPECT_EQ(LeerEsperaUltramar(), 0u);
}

} // namespace
