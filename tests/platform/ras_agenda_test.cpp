// The phonebook, the device list and the error texts of the dial-up
// networking stand-in, through the functions of its two shared objects.
#include "acceso_remoto.h"
#include "maquina.h"
#include "platform/registry.h"
#include "unidades.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

using namespace platform::ras;
using prueba::accesoRemoto;

namespace {

// Stores phonebook entries and devices in a temporary machine and reads them back through the
// function table ras. An entry is a registry key under Agenda with its record in the value
// Entrada, which lets a test damage one by hand. Calls that fill buffers share one protocol: the
// caller passes a size, and a buffer that is missing or too small gets the needed size back with
// ERR_BUFFER_TOO_SMALL. The entry editor is replaced by a shell script, and the error texts are
// checked without a machine.
class Agenda : public ::testing::Test {
protected:
    prueba::MaquinaTemporal maquina;
    const prueba::AccesoRemoto& ras = accesoRemoto();
};

// The record is zeroed first, so the bytes behind each short string are known and a stored copy
// can be compared whole. dispositivo must fit deviceName, since strcpy does not check.
Entry entradaDe(const char* dispositivo) {
    Entry e{};
    e.size = sizeof e;
    e.options = 0x114 | OPT_REDIAL_ON_DROP;
    std::strcpy(e.deviceType, "modem");
    std::strcpy(e.deviceName, dispositivo);
    std::strcpy(e.areaCode, " ");
    return e;
}

TEST_F(Agenda, PropertiesFollowTheSizeProtocol) {
    Entry e = entradaDe("Telvox");
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    ASSERT_EQ(ras.escribirEntrada(nullptr, "---mirasol---", &e, sizeof e, bytes.data(),
                                  uint32_t(bytes.size())),
              RAS_OK);

    // No buffers: both sizes.
    uint32_t tamano = 0, tamanoDispositivo = 0;
    EXPECT_EQ(
        ras.leerEntrada(nullptr, "---mirasol---", nullptr, &tamano, nullptr, &tamanoDispositivo),
        ERR_BUFFER_TOO_SMALL);
    // Written as a number, so a change in the reported record size shows here. tamano keeps this
    // value and serves as the buffer size of the reads below.
    EXPECT_EQ(tamano, 1768u);
    EXPECT_EQ(tamanoDispositivo, 5u);

    // The record without device bytes: success, and the device size again.
    Entry leida{};
    // The caller must fill in the record's own size before reading; the value 1000 further down is
    // refused.
    leida.size = sizeof leida;
    tamanoDispositivo = 0;
    // The entry was stored in lower case and is asked for in capitals: names are matched without
    // regard to case.
    ASSERT_EQ(
        ras.leerEntrada(nullptr, "---MIRASOL---", &leida, &tamano, nullptr, &tamanoDispositivo),
        RAS_OK);
    EXPECT_EQ(std::memcmp(&leida, &e, sizeof e), 0);
    EXPECT_EQ(tamanoDispositivo, 5u);

    // Too small a device buffer, then both.
    std::vector<uint8_t> dispositivo(5);
    // Two bytes are offered for five. The refusal writes 5 into the same variable, so the repeated
    // call needs no other change.
    tamanoDispositivo = 2;
    EXPECT_EQ(ras.leerEntrada(nullptr, "---mirasol---", &leida, &tamano, dispositivo.data(),
                              &tamanoDispositivo),
              ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(tamanoDispositivo, 5u);
    ASSERT_EQ(ras.leerEntrada(nullptr, "---mirasol---", &leida, &tamano, dispositivo.data(),
                              &tamanoDispositivo),
              RAS_OK);
    EXPECT_EQ(dispositivo, bytes);

    // The record's size field is checked.
    leida.size = 1000;
    EXPECT_EQ(
        ras.leerEntrada(nullptr, "---mirasol---", &leida, &tamano, nullptr, &tamanoDispositivo),
        ERR_INVALID_SIZE);

    // Storing without device bytes drops the old ones.
    ASSERT_EQ(ras.escribirEntrada(nullptr, "---mirasol---", &e, sizeof e, nullptr, 0), RAS_OK);
    // The record buffer is null, so the answer is still ERR_BUFFER_TOO_SMALL; the device size of 0
    // is what shows that the five bytes are gone.
    EXPECT_EQ(
        ras.leerEntrada(nullptr, "---mirasol---", nullptr, &tamano, nullptr, &tamanoDispositivo),
        ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(tamanoDispositivo, 0u);
}

TEST_F(Agenda, MissingAndDamagedEntriesAreErrors) {
    uint32_t tamano = 0, tamanoDispositivo = 0;
    // A size query also looks the entry up, so a missing one is reported instead of sizes.
    EXPECT_EQ(
        ras.leerEntrada(nullptr, "---mirasol---", nullptr, &tamano, nullptr, &tamanoDispositivo),
        ERR_CANNOT_FIND_PHONEBOOK_ENTRY);

    using namespace platform::registry;
    // A hundred bytes cannot hold the 1768 of a record. The key exists, so the error is not the
    // one for a missing entry.
    uint8_t corta[100] = {};
    Key k = 0;
    ASSERT_EQ(createKey(LOCAL_MACHINE, "Plataforma\\AccesoRemoto\\Agenda\\rota", &k), OK);
    ASSERT_EQ(setValue(k, "Entrada", REG_BINARY, corta, sizeof corta), OK);
    closeKey(k);
    Entry e{};
    // Both sizes are correct here, which leaves the stored value as the cause of the error.
    e.size = sizeof e;
    tamano = sizeof e;
    EXPECT_EQ(ras.leerEntrada(nullptr, "rota", &e, &tamano, nullptr, &tamanoDispositivo),
              ERR_CANNOT_OPEN_PHONEBOOK);

    EXPECT_EQ(ras.leerEntrada("C:\\otra.pbk", "rota", &e, &tamano, nullptr, &tamanoDispositivo),
              ERR_CANNOT_OPEN_PHONEBOOK);
}

TEST_F(Agenda, NamesAreValidatedStoredAndDeleted) {
    // 256 characters is the longest name allowed: largo passes and largo plus one more is refused.
    // A backslash is refused as well; entry names are registry key names, where it separates
    // levels.
    const std::string largo(256, 'n');
    struct Caso {
        std::string nombre;
        uint32_t esperado;
    } casos[] = {
        {"---mirasol---", RAS_OK},       {largo, RAS_OK},
        {"Conexión ñ", RAS_OK},          {"", ERR_INVALID_NAME},
        {largo + "n", ERR_INVALID_NAME}, {"a\\b", ERR_INVALID_NAME},
        {"a\tb", ERR_INVALID_NAME},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ras.validarNombre(nullptr, c.nombre.c_str()), c.esperado) << c.nombre;
    EXPECT_EQ(ras.validarNombre(nullptr, nullptr), ERR_INVALID_NAME);

    Entry e = entradaDe("Telvox");
    // Writing applies the same name rule as validarNombre.
    EXPECT_EQ(ras.escribirEntrada(nullptr, "a\\b", &e, sizeof e, nullptr, 0), ERR_INVALID_NAME);
    // e.size is right here; the size passed as an argument is checked too.
    EXPECT_EQ(ras.escribirEntrada(nullptr, "x", &e, 100, nullptr, 0), ERR_INVALID_SIZE);
    ASSERT_EQ(ras.escribirEntrada(nullptr, "---mirasol---", &e, sizeof e, nullptr, 0), RAS_OK);
    // A well-formed name that is taken gives its own error, again whatever the case. Once the
    // entry is deleted the name is valid again.
    EXPECT_EQ(ras.validarNombre(nullptr, "---Mirasol---"), ERR_ALREADY_EXISTS);

    EXPECT_EQ(ras.borrarEntrada(nullptr, "---mirasol---"), RAS_OK);
    EXPECT_EQ(ras.borrarEntrada(nullptr, "---mirasol---"), ERR_CANNOT_FIND_PHONEBOOK_ENTRY);
    EXPECT_EQ(ras.validarNombre(nullptr, "---mirasol---"), RAS_OK);
}

TEST_F(Agenda, DevicesAreTheModemsThenTheIsdnAdapters) {
    // cuenta starts at 9 so that the 0 below proves the call wrote it. Even an empty list answers
    // a null buffer with ERR_BUFFER_TOO_SMALL.
    uint32_t tamano = 0, cuenta = 9;
    EXPECT_EQ(ras.dispositivos(nullptr, &tamano, &cuenta), ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(tamano, 0u);
    EXPECT_EQ(cuenta, 0u);

    using namespace platform::registry;
    // The literal is split because a hex escape takes every hex digit that follows, and the d and
    // e of "dem" are hex digits.
    prueba::instalarModem("Telvox 336 Fax M\xF3"
                          "dem");
    // A class subkey without DriverDesc is not a modem.
    ASSERT_EQ(writeString(LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\Class\\Modem\\0001",
                          "UserInit", "X"),
              OK);
    prueba::instalarModem("Otro");
    ASSERT_EQ(writeString(LOCAL_MACHINE, "Plataforma\\AccesoRemoto\\RDSI\\0", "DriverDesc",
                          "Tarjeta RDSI"),
              OK);

    EXPECT_EQ(ras.dispositivos(nullptr, &tamano, &cuenta), ERR_BUFFER_TOO_SMALL);
    // Three devices of 152 bytes each need 456.
    EXPECT_EQ(tamano, 3 * 152u);
    EXPECT_EQ(cuenta, 3u);

    std::vector<Device> lista(3);
    // Only the first record carries a size; the call checks that one, as the 100 below shows.
    lista[0].size = sizeof(Device);
    // Room for two records, 304 bytes, is refused as a whole and the full 456 is written back.
    tamano = 2 * 152;
    EXPECT_EQ(ras.dispositivos(lista.data(), &tamano, &cuenta), ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(tamano, 3 * 152u);
    tamano = 3 * 152;
    ASSERT_EQ(ras.dispositivos(lista.data(), &tamano, &cuenta), RAS_OK);
    EXPECT_STREQ(lista[0].deviceType, "modem");
    EXPECT_STREQ(lista[0].deviceName, "Telvox 336 Fax M\xF3"
                                      "dem");
    EXPECT_STREQ(lista[1].deviceName, "Otro");
    EXPECT_STREQ(lista[2].deviceType, "isdn");
    EXPECT_STREQ(lista[2].deviceName, "Tarjeta RDSI");

    // tamano still holds the full 456, so only the size field can be at fault.
    lista[0].size = 100;
    EXPECT_EQ(ras.dispositivos(lista.data(), &tamano, &cuenta), ERR_INVALID_SIZE);
}

// A stand-in for one of the machine's programs: a script that notes its
// arguments and ends with `codigo`.
void programaGuionado(const prueba::MaquinaTemporal& maquina, const char* nombre, int codigo) {
    // The script writes its first argument, with no newline added, to a file named after itself
    // plus ".arg", where argumentoDe finds it. Calling this again with the same name replaces the
    // script, which is how a test changes the exit code.
    auto windows = maquina.raiz() / "c" / "WINDOWS";
    std::ofstream(windows / nombre)
        << "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.arg\"\nexit " << codigo << "\n";
    // Without the execute permission the script could not be started.
    std::filesystem::permissions(windows / nombre, std::filesystem::perms::owner_all);
}

// Returns the raw bytes, or an empty string when the script has not run.
std::string argumentoDe(const prueba::MaquinaTemporal& maquina, const char* nombre) {
    std::ifstream f(maquina.raiz() / "c" / "WINDOWS" / (std::string(nombre) + ".arg"));
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST_F(Agenda, TheEntryEditorRunsModallyAndTellsWhetherTheUserConfirmed) {
    prueba::crearUnidades(maquina.raiz());
    Entry e = entradaDe("Telvox");
    // The quotes and the byte outside ASCII must reach the editor unchanged as one argument.
    const char* nombre = "Conexi\xF3n \"uno\"";
    ASSERT_EQ(ras.escribirEntrada(nullptr, nombre, &e, sizeof e, nullptr, 0), RAS_OK);
    EXPECT_EQ(ras.editarEntrada(0, nullptr, nombre), ERR_CANNOT_OPEN_PHONEBOOK) << "no editor";

    programaGuionado(maquina, "editent.exe", 0);
    // The exit code becomes the answer, 0 for confirmed and 1 for cancelled, so the call has to
    // wait until the editor ends.
    EXPECT_EQ(ras.editarEntrada(0, nullptr, nombre), RAS_OK);
    EXPECT_EQ(argumentoDe(maquina, "editent.exe"), nombre);
    programaGuionado(maquina, "editent.exe", 1);
    EXPECT_EQ(ras.editarEntrada(0, nullptr, nombre), ERR_CANCELLED);
    // The script left in place would end with 1 and give ERR_CANCELLED; the other error shows that
    // the entry is looked up first.
    EXPECT_EQ(ras.editarEntrada(0, nullptr, "no existe"), ERR_CANNOT_FIND_PHONEBOOK_ENTRY);
}

TEST(TextosDeError, EveryCodeHasASpanishTextInWindows1252) {
    const auto& ras = accesoRemoto();
    for (uint32_t codigo : {ERR_INVALID_HANDLE,
                            ERR_PENDING,
                            ERR_BUFFER_TOO_SMALL,
                            ERR_BUFFER_INVALID,
                            ERR_CANNOT_OPEN_PHONEBOOK,
                            ERR_CANNOT_FIND_PHONEBOOK_ENTRY,
                            ERR_CANNOT_WRITE_PHONEBOOK,
                            ERR_PORT_DISCONNECTED,
                            ERR_USER_DISCONNECTION,
                            ERR_INVALID_SIZE,
                            ERR_PORT_NOT_AVAILABLE,
                            ERR_DEVICE_DOES_NOT_EXIST,
                            ERR_LINE_BUSY,
                            ERR_NO_ANSWER,
                            ERR_NO_CARRIER,
                            ERR_NO_DIALTONE,
                            ERR_AUTHENTICATION_FAILURE,
                            ERR_PORT_OR_DEVICE,
                            ERR_PPP_TIMEOUT,
                            ERR_PPP_NO_PROTOCOLS_CONFIGURED,
                            ERR_PROJECTION_NOT_COMPLETE,
                            ERR_PROTOCOL_NOT_CONFIGURED,
                            ERR_INVALID_NAME,
                            ERR_ALREADY_EXISTS,
                            ERR_CANCELLED}) {
        char texto[512];
        // Filled with other bytes, so the terminator has to come from the call.
        std::memset(texto, 'x', sizeof texto);
        ASSERT_EQ(ras.textoError(codigo, texto, sizeof texto), RAS_OK) << codigo;
        EXPECT_GT(std::strlen(texto), 10u) << codigo;
    }
    char texto[512];
    ASSERT_EQ(ras.textoError(ERR_LINE_BUSY, texto, sizeof texto), RAS_OK);
    // The bytes ED and E1 are í and á in Windows-1252; in UTF-8 each would take two bytes.
    EXPECT_STREQ(texto, "La l\xEDnea est\xE1 ocupada.");
    // Exactly the text and its terminator fit; one byte less does not.
    uint32_t justo = uint32_t(std::strlen(texto) + 1);
    // The text has 22 characters, so 23 bytes are enough and 22 are not.
    EXPECT_EQ(ras.textoError(ERR_LINE_BUSY, texto, justo), RAS_OK);
    EXPECT_EQ(ras.textoError(ERR_LINE_BUSY, texto, justo - 1), ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(ras.textoError(4321, texto, sizeof texto), ERR_CANNOT_LOAD_STRING);
}

} // namespace
