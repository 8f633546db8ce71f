// The telephony stand-in: translation rules, the size protocols of its
// records, and voice calls on a scripted modem whose call states arrive
// through the message queue.
#include "acceso_remoto.h"
#include "espera.h"
#include "maquina.h"
#include "modem_falso.h"
#include "platform/registry.h"
#include "platform/telephony.h"
#include "platform/translation.h"
#include "platform/window.h"
#include "unidades.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace platform::telephony;
using namespace std::chrono;

namespace {

// Exercises the telephony layer from plain number translation up to voice calls on a scripted
// modem. The Telefonia fixture installs two modems and two dialling locations and then initialises
// the service; LlamadaDeVoz adds an open line and a fake modem behind COM1. Messages reach
// recibir, which stores them in the shared avisos list, and the tests search that list while
// bombearHasta pumps the queue. SetUp empties the list for each test and must install the modems
// before it initialises, since the line count is read there.
TEST(Traduccion, CanonicalAddressesForALocation) {
    Location casa;
    casa.country = 34;
    casa.areaCode = "91";
    Location oficina = casa;
    oficina.linePrefix = "0";
    oficina.internationalPrefix = "9";
    oficina.callWaiting = "*70,";
    Location pulsos = casa;
    pulsos.pulse = true;
    // The last two fields are the prefixes for calls abroad and for long distance. Spain's second
    // one is empty, so its long-distance numbers go out bare, while Argentina's adds a 0. The name
    // is split because the a would be read as part of the hex escape.
    Country espana{34,
                   "Espa\xF1"
                   "a",
                   "00", ""};
    Country argentina{54, "Argentina", "00", "0"};
    Location buenosAires;
    buenosAires.country = 54;
    buenosAires.areaCode = "11";

    // The parts are joined in a fixed order. From oficina, +33 0800555034 is "*70," + "9" + "00" +
    // "33" + "0800555034"; pulse dialling puts a P in front. A call is local only when the area
    // code in brackets equals the location's own: (11) is dropped from Buenos Aires, whereas (351)
    // becomes 0351.
    struct Caso {
        const Location* desde;
        const Country* pais;
        const char* canonica;
        const char* marcable;
        uint32_t resultado;
    } casos[] = {
        {&casa, &espana, "+34 900555010", "900555010", TRANSLATERESULT_LONGDISTANCE},
        {&casa, &espana, "+34 900 555 010", "900555010", TRANSLATERESULT_LONGDISTANCE},
        {&oficina, &espana, "+34 900555010", "*70,0900555010", TRANSLATERESULT_LONGDISTANCE},
        {&oficina, &espana, "+33 0800555034", "*70,900330800555034", TRANSLATERESULT_INTERNATIONAL},
        {&pulsos, &espana, "+34 900555010", "P900555010", TRANSLATERESULT_LONGDISTANCE},
        {&pulsos, &espana, "+351 800555020", "P00351800555020", TRANSLATERESULT_INTERNATIONAL},
        {&buenosAires, &argentina, "+54 08005550303", "008005550303", TRANSLATERESULT_LONGDISTANCE},
        {&buenosAires, &argentina, "+54 (11) 44445555", "44445555", TRANSLATERESULT_LOCAL},
        {&buenosAires, &argentina, "+54 (351) 4444555", "03514444555",
         TRANSLATERESULT_LONGDISTANCE},
        {&buenosAires, &argentina, "+34 900555010", "0034900555010", TRANSLATERESULT_INTERNATIONAL},
        {&casa, &espana, "+34 0800555034WT5,,,2,,,4000123412341234,,,900555010",
         "0800555034WT5,,,2,,,4000123412341234,,,900555010", TRANSLATERESULT_LONGDISTANCE},
    };
    for (const auto& c : casos) {
        Translation t;
        ASSERT_EQ(translate(*c.desde, *c.pais, c.canonica, &t), 0) << c.canonica;
        EXPECT_EQ(t.dialable, c.marcable) << c.canonica;
        // Every address that starts as a canonical one carries the canonical bit together with
        // exactly one kind of call.
        EXPECT_EQ(t.results, TRANSLATERESULT_CANONICAL | c.resultado) << c.canonica;
    }

    // Not canonical: dialled as it stands, prefixes and all left out.
    Translation t;
    ASSERT_EQ(translate(oficina, espana, "900 555 010", &t), 0);
    EXPECT_EQ(t.dialable, "900 555 010");
    EXPECT_EQ(t.results, 0u);
    // Bad addresses are refused rather than dialled as they stand. The last one holds a carriage
    // return, which would end the modem's command line early.
    for (const char* malas : {"+", "+34", "+34 ", "+34x 900", "+34 (91 555", "+34 900\r;ATH"})
        EXPECT_EQ(translate(casa, espana, malas, &t), ERR_INVALID_ADDRESS) << malas;
}

// The callback's record of what reached it and on which thread.
struct Aviso {
    uint32_t handle, message;
    // The new state in a LINE_CALLSTATE message, the request's number in a LINE_REPLY.
    uintptr_t param1;
    uint32_t hilo;
};
// Has no lock, so it relies on the callback running on the test's own thread, which the service
// code test checks through hilo.
std::vector<Aviso> avisos;

void recibir(uint32_t handle, uint32_t message, uintptr_t instance, uintptr_t p1, uintptr_t,
             uintptr_t) {
    // 77 is the value SetUp hands to initialize. On a mismatch the macro returns at once, so the
    // message is not recorded.
    ASSERT_EQ(instance, 77u);
    avisos.push_back({handle, message, p1, platform::window::currentThread()});
}

// Searches everything received so far, so a state still counts after the call has moved on to
// another. The handle must match too, which keeps calls apart.
bool llegoEstado(uint32_t llamada, uint32_t estado) {
    for (auto& a : avisos)
        if (a.message == LINE_CALLSTATE && a.handle == llamada && a.param1 == estado)
            return true;
    return false;
}

class Telefonia : public ::testing::Test {
protected:
    prueba::MaquinaTemporal maquina;
    App app = 0;
    uint32_t lineas = 0;
    uint32_t version = 0;

    void SetUp() override {
        avisos.clear();
        // Order decides the device number: this modem becomes line device 0, and the next one, on
        // COM1, becomes device 1, which the tests use.
        prueba::instalarModem("Primero", "E0V1", "COM2");
        prueba::instalarModem("Telvox 336 Fax M\xF3"
                              "dem",
                              "E0V1", "COM1");
        Location casa;
        casa.id = 1;
        casa.name = "Casa";
        casa.areaCode = "91";
        ASSERT_TRUE(saveLocation(casa));
        Location oficina;
        oficina.name = "Oficina";
        oficina.linePrefix = "0";
        oficina.internationalPrefix = "0";
        oficina.callWaiting = "*70,";
        // No id was set, so the call assigns the next free one and returns it: 2, as casa already
        // holds 1.
        ASSERT_EQ(saveLocation(oficina), 2u);
        ASSERT_TRUE(setCurrentLocation(2));
        ASSERT_EQ(initialize(&app, recibir, 77, "Mirasol", &lineas), 0);
        // Offers the widest possible range, so the service picks its own highest version,
        // 0x00010004.
        ASSERT_EQ(negotiateApiVersion(app, 1, 0, 0xFFFFFFFF, &version), 0);
    }
    void TearDown() override { EXPECT_EQ(shutdown(app), 0); }
};

TEST_F(Telefonia, LineDevicesAreTheModemsWithTheSizeProtocol) {
    EXPECT_EQ(lineas, 2u);
    EXPECT_EQ(version, 0x00010004u);
    uint32_t v = 0;
    EXPECT_EQ(negotiateApiVersion(app, 2, 0, 0xFFFFFFFF, &v), ERR_BAD_DEVICE_ID);
    // The whole range lies above the version the service speaks, so there is nothing to agree on.
    EXPECT_EQ(negotiateApiVersion(app, 0, 0x00020000, 0x00030000, &v),
              ERR_INCOMPATIBLE_API_VERSION);

    // 252 bytes is the fixed part of the record: 251 is refused, and 252 is accepted but leaves no
    // room for the strings.
    std::vector<uint8_t> bufer(252);
    auto* caps = reinterpret_cast<LineDevCaps*>(bufer.data());
    caps->totalSize = 251;
    EXPECT_EQ(getDevCaps(app, 1, version, caps), ERR_STRUCTURE_TOO_SMALL);
    caps->totalSize = 252;
    ASSERT_EQ(getDevCaps(app, 1, version, caps), 0);
    // Success with a short buffer is not the whole answer. neededSize tells the caller how much to
    // allocate, and the name's size stays 0 until it fits.
    ASSERT_GT(caps->neededSize, 252u);
    EXPECT_EQ(caps->lineNameSize, 0u);

    bufer.assign(caps->neededSize, 0);
    // assign may move the storage, so the pointer has to be taken again before the record is used.
    caps = reinterpret_cast<LineDevCaps*>(bufer.data());
    caps->totalSize = uint32_t(bufer.size());
    ASSERT_EQ(getDevCaps(app, 1, version, caps), 0);
    EXPECT_EQ(caps->usedSize, caps->neededSize);
    EXPECT_STREQ(reinterpret_cast<const char*>(bufer.data() + caps->lineNameOffset),
                 "Telvox 336 Fax M\xF3"
                 "dem");
    // The name's 20 characters plus the terminating zero.
    EXPECT_EQ(caps->lineNameSize, 21u);
}

TEST_F(Telefonia, TranslationCapsCountTheLocations) {
    TranslateCaps cabecera{};
    // Only the fixed part, enough to learn the counts and the size needed for the second call.
    cabecera.totalSize = 44;
    ASSERT_EQ(getTranslateCaps(app, version, &cabecera), 0);
    EXPECT_EQ(cabecera.numLocations, 2u);
    EXPECT_EQ(cabecera.currentLocationId, 2u);
    ASSERT_GT(cabecera.neededSize, 44u + 2 * sizeof(LocationEntry));

    std::vector<uint8_t> bufer(cabecera.neededSize);
    auto* caps = reinterpret_cast<TranslateCaps*>(bufer.data());
    caps->totalSize = uint32_t(bufer.size());
    ASSERT_EQ(getTranslateCaps(app, version, caps), 0);
    // Offsets count from the start of the whole record, and so do those inside each location
    // entry, not from the entry itself.
    auto* lista = reinterpret_cast<const LocationEntry*>(bufer.data() + caps->locationListOffset);
    EXPECT_EQ(lista[1].permanentLocationId, 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(bufer.data() + lista[1].locationNameOffset),
                 "Oficina");
    EXPECT_STREQ(reinterpret_cast<const char*>(bufer.data() + lista[1].cancelCallWaitingOffset),
                 "*70,");
}

TEST_F(Telefonia, TranslateAddressForTheCurrentLocation) {
    TranslateOutput cabecera{};
    // One byte less than the fixed part of 40, to pin down the limit.
    cabecera.totalSize = 39;
    EXPECT_EQ(translateAddress(app, 1, version, "+34 900555010", 0, TRANSLATEOPTION_CARDOVERRIDE,
                               &cabecera),
              ERR_STRUCTURE_TOO_SMALL);
    cabecera.totalSize = 40;
    ASSERT_EQ(translateAddress(app, 1, version, "+34 900555010", 0, TRANSLATEOPTION_CARDOVERRIDE,
                               &cabecera),
              0);
    EXPECT_EQ(cabecera.dialableStringSize, 0u);

    std::vector<uint8_t> bufer(cabecera.neededSize);
    auto* salida = reinterpret_cast<TranslateOutput*>(bufer.data());
    salida->totalSize = uint32_t(bufer.size());
    ASSERT_EQ(
        translateAddress(app, 1, version, "+34 900555010", 0, TRANSLATEOPTION_CARDOVERRIDE, salida),
        0);
    EXPECT_STREQ(reinterpret_cast<const char*>(bufer.data() + salida->dialableStringOffset),
                 "*70,0900555010");
    EXPECT_EQ(salida->currentCountry, 34u);
    EXPECT_EQ(salida->destCountry, 34u);

    ASSERT_TRUE(setCurrentLocation(1));
    // The same buffer serves again: "00351800555020" is 14 characters long, just like
    // "*70,0900555010" before it.
    ASSERT_EQ(translateAddress(app, 1, version, "+351 800555020", 0, TRANSLATEOPTION_CARDOVERRIDE,
                               salida),
              0);
    EXPECT_STREQ(reinterpret_cast<const char*>(bufer.data() + salida->dialableStringOffset),
                 "00351800555020");

    ASSERT_TRUE(deleteLocation(1));
    ASSERT_TRUE(deleteLocation(2));
    // Deleting the current location is allowed. With none left, translation has no rules to apply
    // and reports it.
    EXPECT_EQ(translateAddress(app, 1, version, "+34 900555010", 0, 0, salida), ERR_NO_LOCATIONS);
}

TEST_F(Telefonia, TheDiallingPropertiesProgramRunsModally) {
    // The Windows folder has not been created yet, so there is no program to start.
    EXPECT_EQ(translateDialog(app, 1, version, 0, nullptr), ERR_OPERATION_FAILED);
    prueba::crearUnidades(maquina.raiz());
    auto windows = maquina.raiz() / "c" / "WINDOWS";
    for (int codigo : {0, 1}) {
        // A shell script stands in for the program. The stream closes at the end of this
        // statement, before the file is run, as a host may refuse to run a file that is still open
        // for writing.
        std::ofstream(windows / "propmarc.exe") << "#!/bin/sh\nexit " << codigo << "\n";
        std::filesystem::permissions(windows / "propmarc.exe", std::filesystem::perms::owner_all);
        // The exit code decides the result, 0 for accepted and 1 for cancelled, so the call has to
        // wait until the program ends.
        EXPECT_EQ(translateDialog(app, 1, version, 0, nullptr), codigo == 0 ? 0 : ERR_CANCELLED);
    }
}

class LlamadaDeVoz : public Telefonia {
protected:
    prueba::ModemFalso modem;
    Line linea = 0;
    Call llamada = 0;
    CallParams parametros{};

    void SetUp() override {
        Telefonia::SetUp();
        // Device 1 was installed on COM1, so the scripted modem has to answer there.
        modem.enlazar(maquina.raiz(), "com1");
        ASSERT_EQ(open(app, 1, &linea, version, CALLPRIVILEGE_NONE, 0), 0);
        // The size the record declares for itself; the service needs it to know which version of
        // the layout it is given.
        parametros.totalSize = 176;
        parametros.bearerMode = BEARERMODE_VOICE;
        parametros.mediaMode = MEDIAMODE_DATAMODEM;
        parametros.callParamFlags = CALLPARAMFLAGS_IDLE;
        parametros.addressMode = ADDRESSMODE_ADDRESSID;
    }
    void TearDown() override {
        // The line is closed while the service is still running, and only then does the base class
        // shut it down.
        EXPECT_EQ(close(linea), 0);
        Telefonia::TearDown();
    }
};

TEST_F(LlamadaDeVoz, TheNetworkEndsAServiceCodeCallAndIdleComesThroughTheQueue) {
    // The modem's extra commands as changed after the service was opened.
    ASSERT_EQ(
        platform::registry::writeString(platform::registry::LOCAL_MACHINE,
                                        "System\\CurrentControlSet\\Services\\Class\\Modem\\0001",
                                        "UserInit", "E0V1S7=1"),
        0);
    // The network's release follows the modem's OK in the same answer, so
    // that it can never overtake it.
    modem.guion({{"ATZ", "\r\nOK\r\n"},
                 {"ATE0V1S7=1", "\r\nOK\r\n"},
                 {"ATDT*470#;", "\r\nOK\r\n\r\nNO CARRIER\r\n"}});
    // A positive result is the number of a request that goes on in the background, not a sign that
    // the call is up.
    int32_t peticion = makeCall(linea, &llamada, "*470#", 0, &parametros);
    ASSERT_GT(peticion, 0);
    ASSERT_TRUE(modem.esperarLinea("ATDT*470#;"));
    // Gives the modem's answers time to come in. Even so, nothing may reach the callback until
    // this thread pumps its queue.
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_TRUE(avisos.empty()) << "delivered outside the pump";

    ASSERT_TRUE(prueba::bombearHasta([&] { return llegoEstado(llamada, CALLSTATE_IDLE); }, 5000));
    EXPECT_TRUE(llegoEstado(llamada, CALLSTATE_CONNECTED));
    // The reply to the request comes before any call state and carries the number makeCall
    // returned.
    EXPECT_EQ(avisos.front().message, LINE_REPLY);
    EXPECT_EQ(avisos.front().param1, uintptr_t(peticion));
    for (auto& a : avisos)
        EXPECT_EQ(a.hilo, platform::window::currentThread());
    EXPECT_TRUE(modem.esperarCierres(1));
    EXPECT_EQ(drop(llamada), 0); // late, harmless
}

TEST_F(LlamadaDeVoz, DropEndsACallTheNetworkLeavesUp) {
    modem.guion({{"ATZ", "OK\r\n"}, {"AT", "OK\r\n"}, {"ATDT#470#;", "OK\r\n"}});
    ASSERT_GT(makeCall(linea, &llamada, "#470#", 0, &parametros), 0);
    ASSERT_TRUE(
        prueba::bombearHasta([&] { return llegoEstado(llamada, CALLSTATE_CONNECTED); }, 5000));
    // No NO CARRIER follows the OK here, so the call has to stay connected until the program drops
    // it.
    EXPECT_FALSE(prueba::bombearHasta([&] { return llegoEstado(llamada, CALLSTATE_IDLE); }, 300));

    Call otra = 0;
    // The line carries one call at a time, so a second is refused while the first is up.
    EXPECT_EQ(makeCall(linea, &otra, "123", 0, &parametros), ERR_RESOURCE_UNAVAILABLE);
    EXPECT_EQ(drop(llamada), 0);
    EXPECT_TRUE(prueba::bombearHasta([&] { return llegoEstado(llamada, CALLSTATE_IDLE); }, 5000));
    // Dropping hangs the modem up with ATH before the port is closed.
    EXPECT_TRUE(modem.esperarLinea("ATH"));
    EXPECT_TRUE(modem.esperarCierres(1));
}

TEST_F(LlamadaDeVoz, AModemErrorEndsTheCall) {
    modem.guion({{"ATZ", "OK\r\n"}, {"AT", "OK\r\n"}, {"ATDT", "NO DIALTONE\r\n"}});
    ASSERT_GT(makeCall(linea, &llamada, "*490#", 0, &parametros), 0);
    EXPECT_TRUE(prueba::bombearHasta([&] { return llegoEstado(llamada, CALLSTATE_IDLE); }, 5000));
    // The modem refused to dial, so the call goes to idle without ever having been reported as
    // connected.
    EXPECT_FALSE(llegoEstado(llamada, CALLSTATE_CONNECTED));
    // Refused before anything is dialled: a semicolon ends the dial command, and the rest would be
    // read as another one.
    EXPECT_EQ(makeCall(linea, &llamada, "12;ATH", 0, &parametros), ERR_INVALID_ADDRESS);
}

} // namespace
